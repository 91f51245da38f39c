/*
 * Maps a value to a text from a list that starts at `first`; a value out of range gives an empty
 * text.
 */
#include "data/VTEnum.h"

#include <utility>

VTEnum::VTEnum(QList<QByteArray> texts, int first) : texts(std::move(texts)), first(first)
{
}

QByteArray VTEnum::text(qint32 value) const
{
    const qint64 index = qint64(value) - first;
    return index >= 0 && index < texts.size() ? texts.at(int(index)) : QByteArray();
}
