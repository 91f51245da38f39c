#pragma once

#include <QByteArray>
#include <QVector>

#include <initializer_list>

namespace DynamicPdf {

class Document;

/// Draws a ruled table row by row into a document page, in the document's current font, font
/// size and cell padding.
class Table
{
public:
    /// A table with its top-left corner at (x, y) and `columnCount` columns (-1: no column
    /// rules). Column c starts at `columnOffsets[c - 1]` from the left edge for the columns
    /// listed there, and every further column is `defaultWidth` wide.
    Table(Document& document, int x, int y, int columnCount, int defaultWidth, QVector<int> columnOffsets = {});

    /// Draws the rule along the top of the table.
    void start();
    /// Writes one cell of the current row; the row grows to the tallest of its cells.
    void cell(int column, const QByteArray& text) { cell(column, text.constData(), text.size()); }
    /// The same for `length` bytes at `text`.
    void cell(int column, const char* text, int length);
    /// Closes the row with a rule under it.
    void endRow();
    /// Writes a whole row, one text a column from the first on, and closes it.
    void row(std::initializer_list<QByteArray> texts);
    /// Draws the vertical rules from the table's top down to the current row's top.
    void drawColumnRules();

    /// Distance of column c's left edge from the table's left edge.
    int offset(int column) const;
    /// Top of the row being written: the bottom of the table once the last row has ended.
    int rowTop() const { return m_currentRowTop; }

private:
    void drawRowRule();

    Document& m_document;
    int m_x;
    int m_currentRowTop;
    int m_tableTop;
    int m_rowHeight = 0;
    int m_columnCount;
    int m_defaultWidth;
    QVector<int> m_columnOffsets;
};

} // namespace DynamicPdf
