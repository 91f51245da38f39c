#include "format/VTEnum.h"

#include <utility>

VTEnum::VTEnum(QList<QByteArray> texts, int first)
    : m_texts(std::move(texts))
    , m_first(first)
{ }

QByteArray VTEnum::text(qint64 value) const
{
    if (value < m_first || value >= qint64(m_first) + m_texts.size())
        return {};
    return m_texts.at(int(value - m_first));
}
