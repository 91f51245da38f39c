#pragma once

#include "onewire/OneWireSession.h"
#include "sim/SimLine.h"

#include <QDateTime>

#include <memory>

/// A simulated line on a virtual clock, put behind a port of its own and chosen through
/// KVMORVANE_PORT, so that tests run the real driver, session and device code against it.
/// The line starts with the adapter's identification chip (index 0) unless told otherwise.
class SimTestLine
{
public:
    static QDateTime defaultStart();

    explicit SimTestLine(const QDateTime& start = defaultStart(), bool withAdapterChip = true);
    ~SimTestLine();
    SimTestLine(const SimTestLine&) = delete;
    SimTestLine& operator=(const SimTestLine&) = delete;

    SimLine& line() { return *m_line; }
    SimBus& bus() { return m_line->bus(); }
    SimClock& clock() { return bus().clock(); }
    int addChip(std::unique_ptr<SimChip> chip) { return bus().addChip(std::move(chip)); }

    /// The session on this line, polled once on first use so that it is open.
    OneWireSession& session();

private:
    std::shared_ptr<SimLine> m_line;
    QString m_portText;
    std::unique_ptr<OneWireSession> m_session;
};
