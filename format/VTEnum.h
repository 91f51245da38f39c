#pragma once

#include <QList>

#include "format/VTFormatter.h"

/// One text of a list: values from `first` on pick the texts in order; other values give an
/// empty text.
class VTEnum : public VTFormatter
{
public:
    explicit VTEnum(QList<QByteArray> texts, int first = 0);

    QByteArray text(qint64 value) const override;

private:
    QList<QByteArray> m_texts;
    int m_first;
};
