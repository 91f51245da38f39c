#pragma once

#include "format/VTFormatter.h"

/// A byte count in the largest binary unit that divides it: 2048 reads "2 KiB".
class VTCyberSize : public VTFormatter
{
public:
    QByteArray text(qint64 value) const override;
};
