#pragma once

#include "format/VT_Double.h"
#include "format/Windows1251.h"

namespace MyPdf {

/// A temperature in °C with one fraction digit.
class VT_Temperature1 : public VT_Double
{
public:
    VT_Temperature1()
        : VT_Double(1, toWindows1251(QStringLiteral("°C")), 10)
    { }
};

} // namespace MyPdf
