#include "views/AdapterStatus.h"

#include "core/Formatting.h"
#include "onewire/OneWireSession.h"

bool AdapterStatus::isKnown(int adapterState)
{
    return adapterState >= OneWireSession::NoAdapter && adapterState <= OneWireSession::AdapterFound;
}

QString AdapterStatus::text(int adapterState)
{
    switch (adapterState) {
    case OneWireSession::NoAdapter:
        return QStringLiteral("Адаптер не найден");
    case OneWireSession::LineShort:
        return QStringLiteral("Замыкание линии");
    case OneWireSession::UnknownAdapter:
        return QStringLiteral("Неизвестный адаптер");
    case OneWireSession::AdapterFound:
        return QStringLiteral("Адаптер найден");
    default:
        return QString();
    }
}

int AdapterStatus::styleState(int adapterState)
{
    switch (adapterState) {
    case OneWireSession::LineShort:
        return StateAttention;
    case OneWireSession::AdapterFound:
        return StateGood;
    default:
        return StateFault;
    }
}

QString AdapterStatus::serialText(int adapterState, const QString& adapterSerial)
{
    if (adapterState < OneWireSession::UnknownAdapter)
        return QStringLiteral("Не определено");
    return adapterSerial;
}
