#include "format/VTVariant.h"

#include <utility>

VTVariant::VTVariant(const int* selector, QVector<const VTFormatter*> items)
    : m_selector(selector)
    , m_items(std::move(items))
{ }

const VTFormatter* VTVariant::selected() const
{
    const int index = *m_selector;
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QByteArray VTVariant::text(qint64 value) const
{
    const VTFormatter* item = selected();
    return item ? item->text(value) : QByteArray();
}

QByteArray VTVariant::suffix() const
{
    const VTFormatter* item = selected();
    return item ? item->suffix() : QByteArray();
}

const QVector<quint32>& VTVariant::steps() const
{
    const VTFormatter* item = selected();
    return item ? item->steps() : VTFormatter::steps();
}

bool VTVariant::isSigned() const
{
    const VTFormatter* item = selected();
    return item && item->isSigned();
}
