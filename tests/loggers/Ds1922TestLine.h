#pragma once

#include "loggers/TabletDevice_DS1922.h"
#include "onewire/OneWireSession.h"
#include "sim/SimRom.h"
#include "sim/chips/Ds1922Chip.h"
#include "tests/support/SimTestLine.h"

#include <QVector>

/// A DS1922/DS1923 emulator on a virtual-clock line, and the device the session made for it.
class Ds1922TestLine
{
public:
    explicit Ds1922TestLine(quint8 configuration, quint64 serial = 0x000000ABCDEF)
    {
        auto owned = std::make_unique<Ds1922Chip>(line.bus().clock(), SimRom::make(0x41, serial), configuration);
        chip = owned.get();
        line.bus().addChip(std::move(owned));
        // Reference words whose readings equal the references: a calibration that changes nothing.
        chip->setCalibration({0x3DC0, 0x3DC0, 0x8340, 0x8340, 0x5020, 0x5020, 0x8EC0, 0x8EC0, 0xBDC0, 0xBDC0});
    }

    /// The session's device for the chip (made when the session first polls the line).
    TabletDevice_DS1922* device()
    {
        OneWireSession& session = line.session();
        for (int i = 0; i < session.deviceCount(); ++i)
            if (auto* device = dynamic_cast<TabletDevice_DS1922*>(session.device(i)))
                return device;
        return nullptr;
    }

    /// Reads the whole memory again and decodes it.
    static bool readAll(TabletDevice& device)
    {
        device.clearData();
        bool finished = false;
        int percent = 0;
        while (!finished)
            if (!device.readNext(&finished, &percent))
                return false;
        device.decode();
        return true;
    }

    /// Starts a mission on the chip directly: mission control bits (0x213 low bits), sample
    /// rate in seconds, thresholds (temperature, then humidity codes) with both alarms enabled.
    void startMission(quint8 control, int rateSeconds, const QVector<quint8>& thresholds = {0, 255, 0, 255})
    {
        QByteArray registers;
        registers.append(char(rateSeconds & 0xFF)).append(char(rateSeconds >> 8));
        for (quint8 code : thresholds)
            registers.append(char(code));
        chip->poke(0x206, registers);
        chip->poke(0x210, QByteArray::fromHex("0303"));
        chip->poke(0x212, QByteArray::fromHex("03"));
        chip->poke(0x213, QByteArray(1, char(0xC0 | control)));
        chip->startMissionAt(line.bus().clock().nowMs());
    }

    /// Moves the line's clock on by whole seconds.
    void advance(qint64 seconds)
    {
        line.bus().clock().advanceMs(seconds * 1000);
        chip->catchUp();
    }

    SimTestLine line;
    Ds1922Chip* chip = nullptr;
};
