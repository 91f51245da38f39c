#pragma once

#include "sim/SimChip.h"

/// A ROM-only serial number chip: the family-0x81 identification chip an adapter carries on
/// its own line (DS1420), or a DS2401 (family 0x01) that a user might touch to the adapter.
/// It ignores every byte after it is selected, never takes part in a conditional search and
/// does not follow into overdrive.
class SimIdChip : public SimChip
{
public:
    static constexpr quint8 adapterFamily = 0x81;
    static constexpr quint8 serialNumberFamily = 0x01;

    SimIdChip(SimClock& clock, quint64 serial, quint8 family = adapterFamily);

    QByteArray rom() const override { return m_rom; }
    void reset() override { }
    quint8 exchange(quint8 fromMaster, bool) override { return fromMaster; }
    bool supportsOverdrive() const override { return false; }

private:
    QByteArray m_rom;
};
