#pragma once

#include <QVector>

#include "format/VTFormatter.h"

/// Formats through one of several formatters, chosen by an outside selector value that may
/// change between calls. A selector out of range gives empty texts.
class VTVariant : public VTFormatter
{
public:
    /// Borrows the selector and the items; they must outlive this object.
    VTVariant(const int* selector, QVector<const VTFormatter*> items);

    QByteArray text(qint64 value) const override;
    QByteArray suffix() const override;
    const QVector<quint32>& steps() const override;
    bool isSigned() const override;

private:
    const VTFormatter* selected() const;

    const int* m_selector;
    QVector<const VTFormatter*> m_items;
};
