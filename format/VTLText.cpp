#include "format/VTLText.h"

#include "format/Windows1251.h"

VTLText::VTLText(const QString& russian, const QString& english)
    : VTEnum({toWindows1251(russian), toWindows1251(english)}, Russian)
{ }
