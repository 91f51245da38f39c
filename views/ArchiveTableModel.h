#pragma once

#include "archive/ReadingArchive.h"

#include <QAbstractTableModel>
#include <QVector>

/// The archive page's table: one row per stored reading as the archive lists them (newest saved
/// first): serial, model, comment, mission start, saved at, station, alarm.
class ArchiveTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Serial, Model, Comment, MissionStart, SavedAt, Station, Alarm, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QVector<ArchiveRecord> records);
    const QVector<ArchiveRecord>& records() const { return m_records; }
    /// Null outside the rows.
    const ArchiveRecord* record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<ArchiveRecord> m_records;
};
