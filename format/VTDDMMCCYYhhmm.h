#pragma once

#include "format/VTDateTime.h"

/// Day, month, year, hours and minutes: "31.08.2021 14:05".
class VTDDMMCCYYhhmm : public VTDateTime
{
public:
    VTDDMMCCYYhhmm()
        : VTDateTime(Day | Month | Century | Year | Hours | Minutes)
    { }
};
