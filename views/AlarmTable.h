#pragma once

#include <QStringList>
#include <QVector>

/// A logger's alarm periods come as one list of texts, three to a row, the column headers first;
/// a list that does not end on a whole row leaves its last row short.
QVector<QStringList> alarmTableRows(const QStringList& stamps);
