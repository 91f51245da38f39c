#include "format/VTEnum.h"

#include <utility>

VTEnum::VTEnum(QList<QByteArray> texts, int first) : texts(std::move(texts)), first(first)
{
}

QByteArray VTEnum::text(qint64 value) const
{
    if (value < first || value >= qint64(first) + texts.size())
        return {};
    return texts.at(int(value - first));
}
