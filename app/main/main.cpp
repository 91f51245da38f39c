#include "app/main/MainForm.h"
#include "programming/AutoProgForm.h"
#include "views/DeviceForm.h"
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

    QApplication application(argc, argv);
    // The file view joins here once it is built.
    auto* deviceForm = new DeviceForm;
    deviceForm->setAutoProcessingPage(new AutoProgForm);
    MainForm mainForm(deviceForm, nullptr, new PasswordForm);
    mainForm.show();
    return application.exec();
}
