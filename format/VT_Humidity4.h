#pragma once

#include "format/VT_Double.h"
#include "format/Windows1251.h"

namespace MyPdf {

/// A relative humidity in % with four fraction digits.
class VT_Humidity4 : public VT_Double
{
public:
    VT_Humidity4()
        : VT_Double(4, toWindows1251(QStringLiteral("%")), 10000)
    { }
};

} // namespace MyPdf
