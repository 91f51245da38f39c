/*
 * Maps the session's adapter state to the state field's text, its style state and the text of the
 * serial number field.
 */
#include "views/AdapterStatus.h"

#include "core/Formatting.h"

QString AdapterStatus::text(State adapterState)
{
    switch (adapterState) {
    case State::NoAdapter:
        return QStringLiteral("Адаптер не найден");
    case State::LineShort:
        return QStringLiteral("Замыкание линии");
    case State::UnknownAdapter:
        return QStringLiteral("Неизвестный адаптер");
    case State::AdapterFound:
        return QStringLiteral("Адаптер найден");
    }
    // Reached only for a value outside the named states.
    return QString();
}

int AdapterStatus::styleState(State adapterState)
{
    // A shorted line is a warning and a found adapter is good; no adapter and an unknown adapter
    // both fall through to fault.
    switch (adapterState) {
    case State::LineShort:
        return StateAttention;
    case State::AdapterFound:
        return StateGood;
    case State::NoAdapter:
    case State::UnknownAdapter:
        break;
    }
    return StateFault;
}

QString AdapterStatus::serialText(State adapterState, const QString& adapterSerial)
{
    if (adapterState == State::NoAdapter || adapterState == State::LineShort)
        return QStringLiteral("Не определено");
    // An unknown adapter still shows whatever serial the session gives.
    return adapterSerial;
}
