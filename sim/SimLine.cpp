/*
 * Forwards each adapter call to the shared bus at the current speed, after checking that the
 * simulated adapter is plugged in; an unplugged one sets AdapterGone and fails the call.
 */
#include "sim/SimLine.h"

namespace {
const QString simulatorDescription = QStringLiteral("Симулятор линии 1-Wire");
}

SimLine::SimLine()
    : SimLine(std::make_shared<SimBus>())
{ }

SimLine::SimLine(const QDateTime& start)
    : SimLine(std::make_shared<SimBus>(start))
{ }

SimLine::SimLine(std::shared_ptr<SimBus> bus)
    : m_bus(std::move(bus))
    , m_description(simulatorDescription)
{ }

SimLine::~SimLine() = default;

bool SimLine::reachable()
{
    if (m_connected)
        return true;
    setStatus(Status::AdapterGone);
    return false;
}

bool SimLine::setup()
{
    if (!reachable())
        return false;
    if (!m_answersSetup)
        setStatus(Status::Timeout);
    return m_answersSetup;
}

SimLine::ResetResult SimLine::reset()
{
    if (!reachable())
        return ResetResult::Failed;
    // A reset drops an armed strong pull-up, so it never carries over to the next command.
    m_strongPullupArmed = false;
    switch (m_bus->reset(overdrive())) {
    case SimBus::Presence::Present:
        return ResetResult::Presence;
    case SimBus::Presence::Short:
        return resetFailed(ResetResult::Short);
    case SimBus::Presence::None:
        break;
    }
    return resetFailed(ResetResult::NoPresence);
}

int SimLine::touchBit(bool bit)
{
    return reachable() ? m_bus->touchBit(bit, overdrive()) : -1;
}

int SimLine::touchByte(quint8 byte)
{
    if (!reachable())
        return -1;
    // The pull-up covers only this byte: it is taken and cleared before the exchange, so each byte
    // needs its own setStrongPullup.
    const bool strongPullup = m_strongPullupArmed;
    m_strongPullupArmed = false;
    return m_bus->touchByte(byte, overdrive(), strongPullup);
}

void SimLine::wait(int ms)
{
    // Only a bus on the computer's clock falls back to the base adapter's wait.
    if (!m_bus->advance(ms))
        OneWireAdapter::wait(ms);
}
