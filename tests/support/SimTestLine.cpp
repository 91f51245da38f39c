#include "tests/support/SimTestLine.h"

#include "onewire/OneWirePort.h"
#include "sim/SimIdChip.h"

namespace {
constexpr quint64 testAdapterSerial = 0x00000A1B2C3D;
int linesMade = 0;
} // namespace

QDateTime SimTestLine::defaultStart()
{
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
}

SimTestLine::SimTestLine(const QDateTime& start, bool withAdapterChip)
    : m_line(std::make_shared<SimLine>(start))
    , m_portText(QStringLiteral("sim:test-line-%1").arg(++linesMade))
{
    if (withAdapterChip)
        m_line->bus().addChip(std::make_unique<SimIdChip>(m_line->bus().clock(), testAdapterSerial));
    OneWirePort::install(m_portText, m_line);
    qputenv("KVMORVANE_PORT", m_portText.toUtf8());
}

SimTestLine::~SimTestLine()
{
    m_session.reset();
    OneWirePort::install(m_portText, nullptr);
    qunsetenv("KVMORVANE_PORT");
}

OneWireSession& SimTestLine::session()
{
    if (!m_session) {
        m_session = std::make_unique<OneWireSession>();
        m_session->poll();
    }
    return *m_session;
}
