#pragma once

#include <QWidget>

/// Base of the fixed information windows: modal, no parent, hidden by their close button
/// (or frame) and shown again unchanged.
class InformationWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    void on_bt_close_clicked();
};
