#include "widgets/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

void useRussianDates()
{
    // The C library takes the user's locale now: the application object's own call would fail
    // as a whole on a system without the Russian time locale, leaving it at "C".
    std::setlocale(LC_ALL, "");
    // The toolkit reads the system's time locale from the environment on first use. Only the
    // time category changes; a setting for every category is first spread to the others.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char* name : {"LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES", "LC_COLLATE", "LC_CTYPE"}) {
            if (qEnvironmentVariableIsEmpty(name))
                qputenv(name, all);
        }
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "ru_RU.UTF-8");
    // Calendars and date edits take the default locale; the program writes its numbers itself.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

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
