#include "core/LocalPath.h"
#include "kvltool/KvlTool.h"
#include "onewire/OneWirePort.h"
#include "serial/SerialPort.h"
#include "sim/SimPort.h"
#include "usb/UsbPort.h"
#include "usbsim/UsbSimPort.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    OneWirePort::addBackend(SimPort::backend());
    OneWirePort::addBackend(SerialPort::backend());
    OneWirePort::addBackend(UsbPort::backend());
    OneWirePort::addBackend(UsbPort::socketBackend());
    OneWirePort::addBackend(UsbSimPort::backend());
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // File names are bytes: one that is not valid UTF-8 must still lead back to its file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << LocalPath::fromBytes(QByteArray(argv[i]));
    return KvlTool(out, err).run(arguments);
}
