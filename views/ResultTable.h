#pragma once

#include <QPair>
#include <QStringList>
#include <QVector>

class QTableWidget;

/// The result tables of the check and batch pages: every cell and header aligned left and
/// vertically centred, rows appended at the bottom.
namespace ResultTable {

/// Clears `table` and sets its columns: header text and width in pixels each.
void reset(QTableWidget* table, const QVector<QPair<QString, int>>& columns);
/// Appends a row with one cell per text.
void appendRow(QTableWidget* table, const QStringList& cells);

} // namespace ResultTable
