#include "app/main/MainForm.h"
#include "onewire/OneWirePort.h"
#include "onewire/serial/SerialPort.h"
#include "onewire/usb/UsbPort.h"
#include "sim/SimPort.h"
#include "sim/usb/UsbSimPort.h"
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

    OneWirePort::addBackend(SimPort::backend());
    OneWirePort::addBackend(SerialPort::backend());
    OneWirePort::addBackend(UsbPort::backend());
    OneWirePort::addBackend(UsbPort::socketBackend());
    OneWirePort::addBackend(UsbSimPort::backend());

    QApplication application(argc, argv);
    // The file view joins here once it is built.
    MainForm mainForm(new DeviceForm, nullptr, new PasswordForm);
    mainForm.show();
    return application.exec();
}
