#include "views/ArchiveTableModel.h"

#include "core/Formatting.h"

namespace {

QString shownTime(const QDateTime& time)
{
    return time.isValid() ? time.toLocalTime().toString(kTableDateTimeFormat) : QString();
}

} // namespace

void ArchiveTableModel::setRecords(QVector<ArchiveRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

const ArchiveRecord* ArchiveTableModel::record(int row) const
{
    return row >= 0 && row < m_records.size() ? &m_records.at(row) : nullptr;
}

int ArchiveTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_records.size();
}

int ArchiveTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArchiveTableModel::data(const QModelIndex& index, int role) const
{
    const ArchiveRecord* shown = record(index.row());
    if (!shown || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Serial:
        return shown->rom;
    case Model:
        return shown->model;
    case Comment:
        return shown->comment;
    case MissionStart:
        return shownTime(shown->missionStart);
    case SavedAt:
        return shownTime(shown->savedAt);
    case Station:
        return shown->station;
    case Alarm:
        return shown->alarm ? QStringLiteral("Да") : QStringLiteral("Нет");
    }
    return {};
}

QVariant ArchiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList headers
        = {QStringLiteral("Серийный номер"), QStringLiteral("Модель"),   QStringLiteral("Комментарий"),
           QStringLiteral("Начало миссии"),  QStringLiteral("Сохранён"), QStringLiteral("Станция"),
           QStringLiteral("Тревога")};
    return headers.value(section);
}
