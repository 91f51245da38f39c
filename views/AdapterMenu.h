#pragma once

#include <QMenu>

#include <functional>

/// "Параметры → Адаптер": rebuilt from the ports found each time it opens (adapters and the
/// ports on general-purpose USB-serial chips, which only a choice here opens); a choice is
/// stored in the program settings at once and announced, so the device view opens the new port.
class AdapterMenu : public QMenu
{
    Q_OBJECT

public:
    explicit AdapterMenu(QWidget* parent = nullptr);

    /// Asks the user for a port text; empty when cancelled. Tests replace it.
    std::function<QString(const QString& current)> askPortText;

signals:
    void sg_portChosen();

private:
    void rebuild();
};
