// kvm-sim-serial [--revision N] [SCENARIO]: a DS2480B adapter emulator on a simulated line (the
// built-in line without a scenario), served on a pseudo-terminal. The terminal's path is the
// first and only line on standard output; diagnostics go to standard error. Serves until
// terminated. --revision sets the chip revision its reset answers report (3, a DS2480B, unless
// given; older DS2480 parts report others, chips that emulate one often 7).
#include "sim/PtyServer.h"
#include "sim/SimScenario.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kvm-sim-serial [--revision 0-7] [SCENARIO]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    int revision = 3;
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--revision")) {
        bool ok = false;
        revision = arguments.value(1).toInt(&ok);
        if (!ok || revision < 0 || revision > 7)
            return usage();
        arguments = arguments.mid(2);
    }
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(QLatin1Char('-'))))
        return usage();
    QString error;
    const std::shared_ptr<SimLine> line
        = SimScenario::loadLine(arguments.isEmpty() ? SimScenario::builtInFile() : arguments.first(), &error);
    if (!line) {
        std::fprintf(stderr, "kvm-sim-serial: %s\n", qPrintable(error));
        return 1;
    }
    PtyServer server(line->sharedBus());
    server.emulator().setRevision(revision);
    if (!server.open(&error)) {
        std::fprintf(stderr, "kvm-sim-serial: cannot open a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);
    server.run();
}
