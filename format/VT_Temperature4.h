#pragma once

#include "format/VT_Double.h"
#include "format/Windows1251.h"

namespace MyPdf {

/// A temperature in °C with four fraction digits.
class VT_Temperature4 : public VT_Double
{
public:
    VT_Temperature4()
        : VT_Double(4, toWindows1251(QStringLiteral("°C")), 10000)
    { }
};

} // namespace MyPdf
