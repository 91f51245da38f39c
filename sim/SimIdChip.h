#pragma once

#include "sim/SimChip.h"

/// The family-0x81 identification chip an adapter carries on its own line: a ROM and nothing
/// else. It ignores every byte after it is selected, never takes part in a conditional search
/// and does not follow into overdrive.
class SimIdChip : public SimChip
{
public:
    SimIdChip(SimClock& clock, quint64 serial);

    QByteArray rom() const override { return rom_; }
    void reset() override {}
    quint8 exchange(quint8 fromMaster, bool) override { return fromMaster; }
    bool supportsOverdrive() const override { return false; }

private:
    QByteArray rom_;
};
