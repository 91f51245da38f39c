#include "views/AlarmTable.h"

namespace {
constexpr int kEntriesPerRow = 3;
}

QVector<QStringList> alarmTableRows(const QStringList& stamps)
{
    QVector<QStringList> rows;
    rows.reserve((stamps.size() + kEntriesPerRow - 1) / kEntriesPerRow);
    for (int i = 0; i < stamps.size(); i += kEntriesPerRow)
        rows.append(stamps.mid(i, kEntriesPerRow));
    return rows;
}
