#pragma once

#include "onewire/OneWirePort.h"
#include "sim/SimLine.h"
#include "sim/SimScenario.h"
#include "widgets/MessageRecorder.h"

#include <QByteArray>
#include <QtTest>
#include <memory>

// A simulated line put behind the "sim" port for one test, with every message recorded.
struct SimLineFixture
{
    explicit SimLineFixture(const QByteArray& scenario)
    {
        QString error;
        line = SimScenario::fromJson(scenario, &error);
        if (!line)
            qFatal("scenario: %s", qPrintable(error));
        qputenv("KVMORVANE_PORT", "sim");
        OneWirePort::install(QStringLiteral("sim"), line);
    }
    ~SimLineFixture()
    {
        OneWirePort::install(QStringLiteral("sim"), nullptr);
        qunsetenv("KVMORVANE_PORT");
    }

    std::shared_ptr<SimLine> line;
    MessageRecorder messages;
};
