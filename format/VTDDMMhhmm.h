#pragma once

#include "format/VTDateTime.h"

/// Day, month, hours and minutes: "31.08 14:05".
class VTDDMMhhmm : public VTDateTime
{
public:
    VTDDMMhhmm()
        : VTDateTime(Day | Month | Hours | Minutes)
    { }
};
