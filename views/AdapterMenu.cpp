/*
 * Rebuilds the adapter menu from the ports found and the stored setting each time it is about to
 * show, and once on construction. A triggered action stores its port in the program settings,
 * rebuilds so the check marks follow the setting, and emits sg_portChosen; the free-text item
 * first asks for a port.
 */
#include "views/AdapterMenu.h"

#include "core/ProgramSettings.h"
#include "onewire/OneWirePort.h"
#include "views/AdapterChoices.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QLineEdit>

AdapterMenu::AdapterMenu(QWidget* parent)
    : QMenu(QStringLiteral("Адаптер"), parent)
{
    setObjectName(QStringLiteral("m_adapter"));
    askPortText = [this](const QString& current) {
        return QInputDialog::getText(this, QStringLiteral("Другой порт"),
                                     QStringLiteral("Порт, например serial:/dev/ttyUSB0:"), QLineEdit::Normal, current)
            .trimmed();
    };
    connect(this, &QMenu::aboutToShow, this, &AdapterMenu::rebuild);
    rebuild();
}

void AdapterMenu::rebuild()
{
    clear();
    // A new exclusive action group per rebuild, owned by the menu, so only one action can show as
    // checked.
    auto* group = new QActionGroup(this);
    // Ports on general-purpose USB-serial chips are listed too: used only when chosen here.
    const QStringList ports = OneWirePort::attached() + OneWirePort::offered();
    for (const AdapterChoice& item : AdapterChoices::make(ports, ProgramSettings().adapterPort())) {
        QAction* action = addAction(item.text);
        action->setCheckable(true);
        action->setChecked(item.checked);
        group->addAction(action);
        // The separator goes above the free-text item.
        if (item.kind == AdapterChoice::Other)
            insertSeparator(action);
        // The item is captured by value because the vector returned by make is gone once the loop
        // ends.
        connect(action, &QAction::triggered, this, [this, item] {
            QString port = item.port;
            if (item.kind == AdapterChoice::Other) {
                port = askPortText(item.port);
                // A cancelled or blank answer keeps the stored port; the rebuild takes the check
                // mark off the clicked action again.
                if (port.isEmpty()) {
                    rebuild();
                    return;
                }
            }
            // The automatic item stores an empty port.
            ProgramSettings().setAdapterPort(port);
            rebuild();
            emit sg_portChosen();
        });
    }
}
