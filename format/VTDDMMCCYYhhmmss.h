#pragma once

#include "format/VTDateTime.h"

/// Day, month, year, hours, minutes and seconds: "31.08.2021 14:05:09".
class VTDDMMCCYYhhmmss : public VTDateTime
{
public:
    VTDDMMCCYYhhmmss()
        : VTDateTime(Day | Month | Century | Year | Hours | Minutes | Seconds)
    { }
};
