#include "sim/SimIdChip.h"

#include "sim/SimRom.h"

namespace {
constexpr quint8 identificationFamily = 0x81;
}

SimIdChip::SimIdChip(SimClock& clock, quint64 serial) : SimChip(clock), rom_(SimRom::make(identificationFamily, serial)) {}
