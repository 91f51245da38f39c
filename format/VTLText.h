#pragma once

#include <QString>

#include "format/VTEnum.h"

/// A caption in both report languages; the value is the language (0 Russian, 1 English).
class VTLText : public VTEnum
{
public:
    enum Language { Russian = 0, English = 1 };

    VTLText(const QString& russian, const QString& english);
};
