#include "views/SaveFormat.h"

SaveFormat saveFormatFor(const QString& fileName)
{
    const QString ending = fileName.right(4);
    if (ending == QLatin1String(".kvl"))
        return SaveFormat::Kvl;
    if (ending == QLatin1String(".pdf"))
        return SaveFormat::Pdf;
    return SaveFormat::Csv;
}
