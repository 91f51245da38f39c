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
    return KvlTool(out, err).run(app.arguments().mid(1));
}
