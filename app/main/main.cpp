#include "app/main/MainForm.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    // Image, platform and audio plug-ins may sit in "Plugins" beside the program; the search
    // path has to be set before the application object exists.
    QStringList paths = QCoreApplication::libraryPaths();
    paths.append(QStringLiteral("Plugins"));
    QCoreApplication::setLibraryPaths(paths);

    QApplication application(argc, argv);
    // The device view, the file view and the password window join here as they are built.
    MainForm mainForm(nullptr, nullptr, nullptr);
    mainForm.show();
    return application.exec();
}
