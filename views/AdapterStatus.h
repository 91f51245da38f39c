#pragma once

#include <QString>

/// How the device view shows the adapter session's state: the text of the state field,
/// its background state for stateStyleSheet, and the serial number field.
class AdapterStatus
{
public:
    /// False for a state value the view does not know; the field then keeps what it shows.
    static bool isKnown(int adapterState);
    static QString text(int adapterState);
    static int styleState(int adapterState);
    /// "Не определено" while no adapter answers, else the adapter serial as the session gives it.
    static QString serialText(int adapterState, const QString& adapterSerial);
};
