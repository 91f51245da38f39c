#pragma once

#include "onewire/DeviceLoader.h"
#include "onewire/OneWirePort.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "sim/SimLine.h"
#include "sim/SimScenario.h"

#include <QtTest>
#include <memory>

// A scenario's simulated line behind the "sim" port, with the session that found its loggers.
struct MissionLine {
    explicit MissionLine(const QByteArray& scenario)
    {
        QString error;
        line = SimScenario::fromJson(scenario, &error);
        if (!line)
            qFatal("scenario: %s", qPrintable(error));
        qputenv("KVMORVANE_PORT", "sim");
        OneWirePort::install(QStringLiteral("sim"), line);
        session = std::make_unique<OneWireSession>();
        session->poll();
    }
    ~MissionLine()
    {
        session.reset();
        OneWirePort::install(QStringLiteral("sim"), nullptr);
        qunsetenv("KVMORVANE_PORT");
    }

    // The first logger on the line, read in full.
    TabletDevice* readLogger()
    {
        TabletDevice* device = session->deviceCount() > 0 ? session->device(0) : nullptr;
        if (!device)
            return nullptr;
        device->clearData();
        struct : DeviceLoader::Observer {
            bool mayContinue() override { return true; }
            void progressed(int, bool) override {}
        } observer;
        return DeviceLoader::load(device, observer) == DeviceLoader::Done ? device : nullptr;
    }

    std::shared_ptr<SimLine> line;
    std::unique_ptr<OneWireSession> session;
};
