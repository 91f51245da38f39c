#pragma once

#include "onewire/DeviceLoader.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "tests/support/ScenarioLine.h"

#include <QtTest>
#include <memory>

// A scenario's simulated line behind the "sim" port, with the session that found its loggers.
struct MissionLine : ScenarioLine
{
    explicit MissionLine(const QByteArray& scenario)
        : ScenarioLine(scenario)
    {
        renewSession();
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
        return DeviceLoader::load(device, observer).status == DeviceLoader::Status::Done ? device : nullptr;
    }

    std::unique_ptr<OneWireSession> session;
};
