/*
 * Lays out a ruled table on the document's current page. Each cell becomes one text object set
 * inside its column's padding, and a row grows to its tallest cell. A horizontal rule is stroked
 * at each row top. Call start first to rule the top, then cells and endRow for each row, and
 * drawColumnRules last, because the vertical rules run only down to the current row top.
 */
#include "pdf/Table.h"

#include <utility>

#include "pdf/Document.h"

namespace DynamicPdf {

Table::Table(Document& document, int x, int y, int columnCount, int defaultWidth, QVector<int> columnOffsets)
    : m_document(document)
    , m_x(x)
    , m_currentRowTop(y)
    , m_tableTop(y)
    , m_columnCount(columnCount)
    , m_defaultWidth(defaultWidth)
    , m_columnOffsets(std::move(columnOffsets))
{ }

int Table::offset(int column) const
{
    const int listed = m_columnOffsets.size();
    if (column <= 0)
        return 0;
    if (column <= listed)
        return m_columnOffsets.at(column - 1);
    // Columns past the listed offsets each add defaultWidth after the last listed one: with
    // offsets {100, 250} and width 80, column 4 is at 2 × 80 + 250 = 410.
    return (column - listed) * m_defaultWidth + (listed > 0 ? m_columnOffsets.last() : 0);
}

void Table::start()
{
    m_tableTop = m_currentRowTop;
    m_rowHeight = 0;
    drawRowRule();
}

void Table::cell(int column, const char* text, int length)
{
    const int lines = m_document.textObject(m_x + offset(column) + m_document.padding(),
                                            m_currentRowTop + m_document.padding(), text, length);
    m_rowHeight = qMax(m_rowHeight, lines * m_document.fontSize() + 2 * m_document.padding());
}

void Table::endRow()
{
    m_currentRowTop += m_rowHeight;
    m_rowHeight = 0;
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
    m_document.strokeLine(m_x, m_currentRowTop, m_x + offset(m_columnCount), m_currentRowTop);
}

void Table::drawColumnRules()
{
    if (m_columnCount == -1)
        return;
    for (int column = 0; column <= m_columnCount; ++column) {
        const int columnX = m_x + offset(column);
        m_document.strokeLine(columnX, m_tableTop, columnX, m_currentRowTop);
    }
}

} // namespace DynamicPdf
