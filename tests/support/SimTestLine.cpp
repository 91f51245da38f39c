#include "tests/support/SimTestLine.h"

#include "onewire/OneWirePort.h"
#include "sim/SimIdChip.h"

namespace {
constexpr quint64 testAdapterSerial = 0x00000A1B2C3D;
int linesMade = 0;
}

QDateTime SimTestLine::defaultStart()
{
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
}

SimTestLine::SimTestLine(const QDateTime& start, bool withAdapterChip)
    : line_(std::make_shared<SimLine>(start)), portText(QStringLiteral("sim:test-line-%1").arg(++linesMade))
{
    if (withAdapterChip)
        line_->bus().addChip(std::make_unique<SimIdChip>(line_->bus().clock(), testAdapterSerial));
    OneWirePort::install(portText, line_);
    qputenv("KVMORVANE_PORT", portText.toUtf8());
}

SimTestLine::~SimTestLine()
{
    session_.reset();
    OneWirePort::install(portText, nullptr);
    qunsetenv("KVMORVANE_PORT");
}

OneWireSession& SimTestLine::session()
{
    if (!session_) {
        session_ = std::make_unique<OneWireSession>();
        session_->poll();
    }
    return *session_;
}
