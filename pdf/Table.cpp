#include "pdf/Table.h"

#include <utility>

#include "pdf/Document.h"

namespace DynamicPdf {

Table::Table(Document& document, int x, int y, int columnCount, int defaultWidth,
             QVector<int> columnOffsets)
    : document(document), x(x), currentRowTop(y), tableTop(y), columnCount(columnCount),
      defaultWidth(defaultWidth), columnOffsets(std::move(columnOffsets))
{
}

int Table::offset(int column) const
{
    const int listed = columnOffsets.size();
    if (column <= 0)
        return 0;
    if (column <= listed)
        return columnOffsets.at(column - 1);
    return (column - listed) * defaultWidth + (listed > 0 ? columnOffsets.last() : 0);
}

void Table::start()
{
    tableTop = currentRowTop;
    rowHeight = 0;
    drawRowRule();
}

void Table::cell(int column, const QByteArray& text)
{
    const int lines = text.isEmpty() ? 0 : 1 + int(text.count('\n'));
    rowHeight = qMax(rowHeight, lines * document.fontSize() + 2 * document.padding());
    document.beginText(x + offset(column) + document.padding(),
                       currentRowTop + document.padding());
    document.showText(text);
    document.endText();
}

void Table::endRow()
{
    currentRowTop += rowHeight;
    rowHeight = 0;
    drawRowRule();
}

void Table::row(std::initializer_list<QByteArray> texts)
{
    int column = 0;
    for (const QByteArray& text : texts)
        cell(column++, text);
    endRow();
}

void Table::drawRowRule()
{
    document << x << ' ' << -currentRowTop << " m " << x + offset(columnCount) << ' '
             << -currentRowTop << " l S\n";
}

void Table::drawColumnRules()
{
    if (columnCount == -1)
        return;
    for (int column = 0; column <= columnCount; ++column) {
        const int columnX = x + offset(column);
        document << columnX << ' ' << -tableTop << " m " << columnX << ' ' << -currentRowTop
                 << " l S\n";
    }
}

}
