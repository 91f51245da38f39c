#include "sim/SimLine.h"

namespace {
const QString simulatorDescription = QStringLiteral("Симулятор линии 1-Wire");
}

SimLine::SimLine() : SimLine(std::make_shared<SimBus>()) {}

SimLine::SimLine(const QDateTime& start) : SimLine(std::make_shared<SimBus>(start)) {}

SimLine::SimLine(std::shared_ptr<SimBus> bus) : bus_(std::move(bus)), description_(simulatorDescription) {}

SimLine::~SimLine() = default;

bool SimLine::reachable()
{
    if (connected_)
        return true;
    setStatus(Status::AdapterGone);
    return false;
}

bool SimLine::setup()
{
    if (!reachable())
        return false;
    if (!answersSetup)
        setStatus(Status::Timeout);
    return answersSetup;
}

SimLine::ResetResult SimLine::reset()
{
    if (!reachable())
        return ResetResult::Failed;
    strongPullupArmed = false;
    switch (bus_->reset(overdrive())) {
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
    return reachable() ? bus_->touchBit(bit, overdrive()) : -1;
}

int SimLine::touchByte(quint8 byte)
{
    if (!reachable())
        return -1;
    const bool strongPullup = strongPullupArmed;
    strongPullupArmed = false;
    return bus_->touchByte(byte, overdrive(), strongPullup);
}

void SimLine::wait(int ms)
{
    if (!bus_->advance(ms))
        OneWireAdapter::wait(ms);
}
