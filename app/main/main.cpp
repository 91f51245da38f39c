#include "app/main/MainForm.h"
#include "views/DeviceForm.h"
#include "views/FileForm.h"
#include "views/PasswordForm.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    // Image, platform and audio plug-ins may sit in "Plugins" beside the program; the search
    // path has to be set before the application object exists.
    QStringList paths = QCoreApplication::libraryPaths();
    paths.append(QStringLiteral("Plugins"));
    QCoreApplication::setLibraryPaths(paths);

    // The toolkit takes its own options out of argv; what is left are files to open, as a
    // desktop file manager passes them.
    QApplication application(argc, argv);
    MainForm mainForm(new DeviceForm, new FileForm, new PasswordForm);
    mainForm.show();
    mainForm.openFromCommandLine(QCoreApplication::arguments().mid(1));
    return application.exec();
}
