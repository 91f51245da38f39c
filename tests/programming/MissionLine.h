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
struct MissionLine
{
    explicit MissionLine(const QByteArray& scenario)
    {
        QString error;
        line = SimScenario::fromJson(scenario, &error);
        if (!line)
            qFatal("scenario: %s", qPrintable(error));
        qputenv("KVMORVANE_PORT", "sim");
        OneWirePort::install(QStringLiteral("sim"), line);
        renewSession();
    }
    ~MissionLine()
    {
        session.reset();
        OneWirePort::install(QStringLiteral("sim"), nullptr);
        qunsetenv("KVMORVANE_PORT");
    }

    // A new session, as a program started afresh would open: its devices know nothing yet.
    void renewSession()
    {
        session.reset();
        session = std::make_unique<OneWireSession>();
        session->poll();
    }

    // The logger at `index` of the line, read in full by the first logger object made for it.
    TabletDevice* readLogger(int index = 0)
    {
        renewSession();
        TabletDevice* device = index < session->deviceCount() ? session->device(index) : nullptr;
        if (!device)
            return nullptr;
        device->attachSettingsPasswords();
        struct : DeviceLoader::Observer
        {
            bool mayContinue() override { return true; }
            void progressed(int, bool) override { }
        } observer;
        return DeviceLoader::load(device, observer) == DeviceLoader::Done ? device : nullptr;
    }

    std::shared_ptr<SimLine> line;
    std::unique_ptr<OneWireSession> session;
};
