#pragma once

#include "loggers/TabletDevice_DS1925.h"
#include "onewire/OneWireSession.h"
#include "sim/chips/Ds1925Chip.h"
#include "tests/support/SimTestLine.h"

#include <QVector>

/// A DS1925 emulator alone on a simulated line with a virtual clock, and the model the session
/// makes for it.
class Ds1925Fixture
{
public:
    Ds1925Fixture()
        : m_chipOnLine(new Ds1925Chip(line.bus().clock(), 0x00000019250AULL))
    {
        line.bus().addChip(std::unique_ptr<SimChip>(m_chipOnLine));
    }

    Ds1925Chip& chip() { return *m_chipOnLine; }

    /// The device the session made for the chip; null when the factory gave none.
    TabletDevice_DS1925* device()
    {
        OneWireSession& session = line.session();
        session.poll();
        for (int i = 0; i < session.deviceCount(); ++i)
            if (auto* device = dynamic_cast<TabletDevice_DS1925*>(session.device(i)))
                return device;
        return nullptr;
    }

    /// Reads the whole memory the way the progress window does, then decodes it.
    static bool readAll(TabletDevice& device, int* calls = nullptr)
    {
        bool finished = false;
        int percent = 0;
        int count = 0;
        while (!finished) {
            if (!device.readNext(&finished, &percent))
                return false;
            ++count;
        }
        if (calls)
            *calls = count;
        device.decode();
        return true;
    }

    /// Puts a finished mission into the chip: `codes` logged (one byte each, or two most
    /// significant first), stamped at `stamp` seconds, every `intervalMinutes`.
    void storeMission(const QVector<int>& codes, bool highResolution, quint32 stamp, int intervalMinutes = 10)
    {
        QByteArray log;
        for (int code : codes) {
            if (highResolution)
                log.append(char(code >> 8));
            log.append(char(code & 0xFF));
        }
        chip().pokeMemory(Ds1925Chip::logStart, log);
        chip().pokeMemory(0x206, le(quint32(intervalMinutes), 2));
        chip().pokeMemory(0x208, QByteArray::fromHex("5264")); // 0 °C and 9 °C
        chip().pokeMemory(0x213, QByteArray(1, char(highResolution ? 0x05 : 0x01)));
        chip().pokeMemory(0x215, QByteArray(1, char(0x00)));
        chip().pokeMemory(0x219, le(stamp, 4));
        chip().pokeMemory(0x220, le(quint32(codes.size()), 3) + le(quint32(codes.size() + 7), 3));
    }

    static QByteArray le(quint32 value, int bytes)
    {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    }

    SimTestLine line;

private:
    Ds1925Chip* m_chipOnLine;
};
