// kvm-sim-serial [SCENARIO]: a DS2480B adapter emulator on a simulated line (the built-in line
// without a scenario), served on a pseudo-terminal. The terminal's path is the first and only
// line on standard output; diagnostics go to standard error. Serves until terminated.
#include "sim/PtyServer.h"
#include "sim/SimScenario.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: kvm-sim-serial [SCENARIO]\n");
        return 2;
    }
    QString error;
    const std::shared_ptr<SimLine> line
        = SimScenario::loadLine(arguments.isEmpty() ? SimScenario::builtInFile() : arguments.first(), &error);
    if (!line) {
        std::fprintf(stderr, "kvm-sim-serial: %s\n", qPrintable(error));
        return 1;
    }
    PtyServer server(line->sharedBus());
    if (!server.open(&error)) {
        std::fprintf(stderr, "kvm-sim-serial: cannot open a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);
    server.run();
}
