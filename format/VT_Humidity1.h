#pragma once

#include "format/VT_Double.h"
#include "format/Windows1251.h"

namespace MyPdf {

/// A relative humidity in % with one fraction digit.
class VT_Humidity1 : public VT_Double
{
public:
    VT_Humidity1()
        : VT_Double(1, toWindows1251(QStringLiteral("%")), 10)
    { }
};

} // namespace MyPdf
