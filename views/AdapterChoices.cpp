/*
 * Builds the adapter menu items in a fixed order: automatic, one per attached port, the
 * demonstration line, then a free-text port. The stored choice decides which items are checked.
 */
#include "views/AdapterChoices.h"

namespace AdapterChoices {

QVector<AdapterChoice> make(const QStringList& attached, const QString& stored)
{
    const QString demonstration = QStringLiteral("sim");
    // Both "auto" and an empty setting mean automatic.
    const QString chosen = stored == QLatin1String("auto") ? QString() : stored;
    QVector<AdapterChoice> items;
    items.append({AdapterChoice::Automatic, QStringLiteral("Автоматически"), QString(), chosen.isEmpty()});
    for (const QString& port : attached) {
        // Shown by its device path, without the port kind; a DS2490 by its USB port path.
        const QString shown = port.section(QLatin1Char(':'), 1);
        const QString text
            = port.startsWith(QLatin1String("usb:")) ? QStringLiteral("DS2490 (USB %1)").arg(shown) : shown;
        items.append({AdapterChoice::Port, shown.isEmpty() ? port : text, port, port == chosen});
    }
    items.append({AdapterChoice::Demonstration, QStringLiteral("Демонстрационная линия"), demonstration,
                  chosen == demonstration});
    // The Other item holds the stored port only when it matches no listed item, for example a
    // stored "serial:/dev/ttyS5" that is not attached is shown in its text and checked.
    const bool other = !chosen.isEmpty() && chosen != demonstration && !attached.contains(chosen);
    items.append({AdapterChoice::Other,
                  other ? QStringLiteral("Другой порт… (%1)").arg(chosen) : QStringLiteral("Другой порт…"),
                  other ? chosen : QString(), other});
    return items;
}

} // namespace AdapterChoices
