#pragma once

#include "format/VTDecSuffixConvert1.h"

namespace MyPdf {

/// A chart value kept in ten-thousandths, written in units with one fraction digit.
class VT_Dat1 : public VTDecSuffixConvert1
{
public:
    VT_Dat1()
        : VTDecSuffixConvert1(1, MinusSign, 1, " ", 1000, 1)
    { }
};

} // namespace MyPdf
