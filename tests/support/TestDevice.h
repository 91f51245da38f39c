#pragma once

#include "onewire/TabletDevice.h"

/// The smallest live device: answers the pure operations with fixed values, so the session,
/// the factory and the base's line operations can be tested without a logger model.
class TestDevice : public TabletDevice
{
public:
    using TabletDevice::TabletDevice;

    static TabletDevice* create(const RomCode& rom, OneWireSession* session) { return new TestDevice(rom, session); }
    /// Like a model given an unusable image: no device.
    static TabletDevice* create(const RomCode&, const QByteArray&) { return nullptr; }
    static int requiredImageSize(const QByteArray&) { return 0; }

    bool isDevice() const override { return true; }
    const QByteArray& memoryImage() const override { return m_image; }
    QString familyName() const override { return QStringLiteral("Test"); }
    QString modelName() const override { return QStringLiteral("Test device"); }
    QDateTime deviceTime() const override { return QDateTime(); }
    QDateTime clockSetTime() const override { return QDateTime(); }
    bool setClockSetTime(const QDateTime&) override { return false; }
    QString missionStateText() const override { return QString(); }
    bool isMissionRunning() const override { return false; }
    bool startMission() override { return false; }
    bool stopMission() override { return false; }
    QDateTime missionStartTime() const override { return QDateTime(); }
    QDateTime missionEndTime() const override { return QDateTime(); }

private:
    QByteArray m_image;
};
