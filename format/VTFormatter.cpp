#include "format/VTFormatter.h"

const QVector<quint32>& VTFormatter::steps() const
{
    static const QVector<quint32> singleStep{1};
    return singleStep;
}
