#pragma once

#include "line/OneWireAdapter.h"
#include "sim/SimBus.h"

#include <memory>

/// The simulated adapter: drives a simulated bus directly, with no wire protocol in between.
/// Its waits advance the bus's virtual clock instead of sleeping; adapter faults (unplugged,
/// no answer to the set-up, no overdrive) can be injected.
class SimLine : public OneWireAdapter
{
public:
    /// An adapter on a new bus on the computer's clock.
    SimLine();
    /// An adapter on a new bus with a virtual clock standing at `start`.
    explicit SimLine(const QDateTime& start);
    /// An adapter on an existing bus.
    explicit SimLine(std::shared_ptr<SimBus> bus);
    ~SimLine() override;

    SimBus& bus() { return *bus_; }
    const std::shared_ptr<SimBus>& sharedBus() const { return bus_; }

    /// An unplugged adapter answers nothing at all.
    void setConnected(bool connected) { connected_ = connected; }
    /// An adapter that is plugged in but does not answer its set-up.
    void setAnswersSetup(bool answers) { answersSetup = answers; }
    void setDescription(const QString& text) { description_ = text; }
    /// An adapter that cannot switch the line to overdrive speed.
    void setOverdriveCapable(bool capable) { overdriveCapable = capable; }

    QString description() const override { return description_; }
    bool setup() override;
    ResetResult reset() override;
    int touchBit(bool bit) override;
    int touchByte(quint8 byte) override;
    bool supportsOverdrive() const override { return overdriveCapable; }
    Speed speed() const override { return speed_; }
    void setSpeed(Speed speed) override { speed_ = speed; }
    void setStrongPullup(bool on) override { strongPullupArmed = on; }
    void wait(int ms) override;
    bool hasVirtualTime() const override { return bus_->clock().isVirtual(); }

private:
    bool overdrive() const { return speed_ == Speed::Overdrive; }
    /// False, with the status set, while the adapter is unplugged.
    bool reachable();

    std::shared_ptr<SimBus> bus_;
    Speed speed_ = Speed::Standard;
    bool strongPullupArmed = false;
    bool connected_ = true;
    bool answersSetup = true;
    bool overdriveCapable = true;
    QString description_;
};
