/*
 * Builds the chip's fixed ROM once from family and serial.
 */
#include "sim/SimIdChip.h"

#include "sim/SimRom.h"

SimIdChip::SimIdChip(SimClock& clock, quint64 serial, quint8 family)
    : SimChip(clock)
    , m_rom(SimRom::make(family, serial))
{ }
