#pragma once

#include "onewire/OneWirePort.h"
#include "sim/SimLine.h"
#include "sim/SimScenario.h"

#include <QByteArray>
#include <QtGlobal>
#include <memory>

// A scenario's simulated line put behind the "sim" port for one test.
struct ScenarioLine
{
    explicit ScenarioLine(const QByteArray& scenario)
    {
        QString error;
        line = SimScenario::fromJson(scenario, &error);
        if (!line)
            qFatal("scenario: %s", qPrintable(error));
        qputenv("KVMORVANE_PORT", "sim");
        OneWirePort::install(QStringLiteral("sim"), line);
    }
    ~ScenarioLine()
    {
        OneWirePort::install(QStringLiteral("sim"), nullptr);
        qunsetenv("KVMORVANE_PORT");
    }
    ScenarioLine(const ScenarioLine&) = delete;
    ScenarioLine& operator=(const ScenarioLine&) = delete;

    std::shared_ptr<SimLine> line;
};
