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

    SimBus& bus() { return *m_bus; }
    const std::shared_ptr<SimBus>& sharedBus() const { return m_bus; }

    /// An unplugged adapter answers nothing at all.
    void setConnected(bool connected) { m_connected = connected; }
    /// An adapter that is plugged in but does not answer its set-up.
    void setAnswersSetup(bool answers) { m_answersSetup = answers; }
    void setDescription(const QString& text) { m_description = text; }
    /// An adapter that cannot switch the line to overdrive speed.
    void setOverdriveCapable(bool capable) { m_overdriveCapable = capable; }

    QString description() const override { return m_description; }
    bool setup() override;
    ResetResult reset() override;
    int touchBit(bool bit) override;
    int touchByte(quint8 byte) override;
    bool supportsOverdrive() const override { return m_overdriveCapable; }
    Speed speed() const override { return m_speed; }
    void setSpeed(Speed speed) override { m_speed = speed; }
    void setStrongPullup(bool on) override { m_strongPullupArmed = on; }
    void wait(int ms) override;
    bool hasVirtualTime() const override { return m_bus->clock().isVirtual(); }

private:
    bool overdrive() const { return m_speed == Speed::Overdrive; }
    /// False, with the status set, while the adapter is unplugged.
    bool reachable();

    std::shared_ptr<SimBus> m_bus;
    Speed m_speed = Speed::Standard;
    bool m_strongPullupArmed = false;
    bool m_connected = true;
    bool m_answersSetup = true;
    bool m_overdriveCapable = true;
    QString m_description;
};
