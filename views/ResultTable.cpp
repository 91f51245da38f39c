#include "views/ResultTable.h"

#include <QTableWidget>

namespace {
constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void ResultTable::reset(QTableWidget* table, const QVector<QPair<QString, int>>& columns)
{
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        auto* header = new QTableWidgetItem(columns.at(i).first);
        header->setTextAlignment(kAlignment);
        table->setHorizontalHeaderItem(i, header);
        table->setColumnWidth(i, columns.at(i).second);
    }
}

void ResultTable::appendRow(QTableWidget* table, const QStringList& cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int i = 0; i < cells.size() && i < table->columnCount(); ++i) {
        auto* item = new QTableWidgetItem(cells.at(i));
        item->setTextAlignment(kAlignment);
        table->setItem(row, i, item);
    }
    // The newest row stays in sight while a long batch adds rows.
    table->scrollToBottom();
}
