#pragma once

#include "onewire/OneWireSession.h"

#include <QString>

/// How the device view shows the adapter session's state: the text of the state field,
/// its background state for stateStyleSheet, and the serial number field.
class AdapterStatus
{
public:
    using State = OneWireSession::AdapterState;

    static QString text(State adapterState);
    static int styleState(State adapterState);
    /// "Не определено" while no adapter answers, else the adapter serial as the session gives it.
    static QString serialText(State adapterState, const QString& adapterSerial);
};
