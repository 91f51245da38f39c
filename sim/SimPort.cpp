/*
 * Opens simulated lines by scenario file, the built-in one for an empty argument, and keeps each
 * for the process.
 */
#include "sim/SimPort.h"

#include "sim/SimScenario.h"

#include <QMap>

namespace SimPort {

OneWireBackend backend()
{
    OneWireBackend entry;
    entry.name = QStringLiteral("sim");
    entry.open = [](const QString& argument, QString* error, bool*) -> std::shared_ptr<OneWireAdapter> {
        static QMap<QString, std::shared_ptr<SimLine>> lines;
        const QString file = argument.isEmpty() ? SimScenario::builtInFile() : argument;
        std::shared_ptr<SimLine>& line = lines[file];
        // A failed load leaves a null entry, so the next open tries the file again.
        if (!line)
            line = SimScenario::loadLine(file, error);
        return line;
    };
    return entry;
}

} // namespace SimPort
