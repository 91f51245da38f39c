// kvm-sim-usb SOCKET [SCENARIO]: a DS2490 USB adapter emulator on a simulated line (the built-in
// line without a scenario), served on the Unix stream socket SOCKET for the usb-socket:SOCKET
// port. The socket's path is the first and only line on standard output once it listens;
// diagnostics go to standard error. Serves until terminated.
#include "sim/Ds2490Emulator.h"
#include "sim/SimScenario.h"
#include "sim/UsbSocketServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: kvm-sim-usb SOCKET [SCENARIO]\n");
        return 2;
    }
    QString error;
    const std::shared_ptr<SimLine> line
        = SimScenario::loadLine(arguments.size() == 2 ? arguments.at(1) : SimScenario::builtInFile(), &error);
    if (!line) {
        std::fprintf(stderr, "kvm-sim-usb: %s\n", qPrintable(error));
        return 1;
    }
    Ds2490Emulator emulator(line->sharedBus());
    UsbSocketServer server(emulator);
    if (!server.listen(arguments.first(), &error)) {
        std::fprintf(stderr, "kvm-sim-usb: cannot listen on %s: %s\n", qPrintable(arguments.first()),
                     qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(arguments.first()));
    std::fflush(stdout);
    server.run();
}
