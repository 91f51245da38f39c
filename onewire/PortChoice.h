#pragma once

#include <QSet>
#include <QString>

/// Which port the program opens: KVMORVANE_PORT when it is set, otherwise the choice stored in
/// the installed settings (SettingsSource::adapterPort). The automatic choice (no choice, or
/// "auto") takes the first USB adapter, else the first serial adapter with USB IDs of a 1-Wire
/// adapter that answers detection, else the port KVMORVANE_FALLBACK_PORT names (the run
/// script's demonstration line). Ports on general-purpose USB-serial chips are never probed
/// (OneWirePort::offered): opening one raises DTR/RTS, which resets many boards, and the
/// detection bytes would reach whatever device it is. A port is probed once when it appears;
/// one another program holds is skipped and tried again later.
class PortChoice
{
public:
    static const QString automatic;

    /// The port text chosen by the user or KVMORVANE_PORT; "auto" for the automatic choice.
    static QString configured();
    /// The port to open now; empty when there is none.
    static QString resolve();
    /// Forgets which ports were probed (tests).
    static void forgetProbes();

private:
    QString probeAttached();

    /// Ports probed that did not answer, and ports that answered, while they stay attached.
    QSet<QString> m_silent;
    QSet<QString> m_answered;
};
