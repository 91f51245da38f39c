#include "widgets/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

bool installToolkitTranslation()
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qWarning().noquote() << "Warning: installToolkitTranslation: qtbase_ru not loaded from" << folder;
        return false;
    }
    return true;
}
