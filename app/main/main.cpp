#include "app/ToolkitTranslation.h"
#include "app/main/MainForm.h"
#include "views/DeviceForm.h"
#include "views/PasswordForm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Plug-ins come from the toolkit's own folder only: a folder relative to the working folder
    // would let whoever owns that folder run code in the program.
    QApplication application(argc, argv);
    installToolkitTranslation();
    // The desktop matches the window to the installed menu entry and its icon by these names.
    QGuiApplication::setDesktopFileName(QStringLiteral("kvmorvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kvmorvane")));
    // The file view joins here once it is built.
    MainForm mainForm(new DeviceForm, nullptr, new PasswordForm);
    mainForm.show();
    return application.exec();
}
