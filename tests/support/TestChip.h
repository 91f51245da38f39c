#pragma once

#include "sim/SimChip.h"
#include "sim/SimRom.h"

#include <QVector>

/// A chip with a ROM of any family and a trivial function layer: it answers every byte with
/// the byte's low nibble and remembers what it was sent and whether strong pull-up followed.
class TestChip : public SimChip
{
public:
    TestChip(SimClock& clock, quint8 family, quint64 serial)
        : SimChip(clock)
        , m_rom(SimRom::make(family, serial))
    { }

    QByteArray rom() const override { return m_rom; }
    void reset() override { ++resets; }
    quint8 exchange(quint8 fromMaster, bool strongPullup) override
    {
        received.append(char(fromMaster));
        pullups.append(strongPullup);
        return fromMaster & 0x0F;
    }

    QByteArray received;
    QVector<bool> pullups;
    int resets = 0;

private:
    QByteArray m_rom;
};
