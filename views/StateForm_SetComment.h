#pragma once

#include <QWidget>

namespace Ui {
class StateForm_SetComment;
}

/// The modal window in which the user edits a logger's comment.
class StateForm_SetComment : public QWidget
{
    Q_OBJECT
public:
    explicit StateForm_SetComment(QWidget* parent = nullptr);
    ~StateForm_SetComment() override;

    /// Shows the window with `comment`, accepting at most `maxLength` characters.
    void open(const QString& comment, int maxLength);

signals:
    void sg_commentComplite(QString comment);

private slots:
    void on_bt_ok_clicked();
    void on_bt_cancel_clicked();

private:
    Ui::StateForm_SetComment* m_ui;
    int m_maxLength = 0;
};
