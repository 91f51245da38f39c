#pragma once

#include <QWidget>

namespace Ui {
class MsgForm;
}

/// A small modal window with a waiting text, shown while a slow logger operation blocks.
class MsgForm : public QWidget
{
    Q_OBJECT

public:
    explicit MsgForm(QWidget* parent = nullptr);
    ~MsgForm() override;

    /// Shows `text` and lets it paint before the caller blocks.
    void showWaitText(const QString& text);
    void hideWaitText();

private:
    Ui::MsgForm* m_ui;
};
