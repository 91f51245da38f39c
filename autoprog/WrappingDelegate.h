#pragma once

#include <QStyledItemDelegate>

/// Draws a cell's text wrapped at word boundaries, and inside a word (a long file path) where
/// one does not fit the column; the row's height hint follows the wrapped text.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
