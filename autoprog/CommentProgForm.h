#pragma once

#include <QWidget>

class TabletDevice;
namespace Ui {
class CommentProgForm;
}

/// Asks for the comment of one logger while automatic processing starts its mission.
class CommentProgForm : public QWidget
{
    Q_OBJECT
public:
    explicit CommentProgForm(QWidget* parent = nullptr);
    ~CommentProgForm() override;

    /// Shows the window for `device`; nothing for a null device or one without a comment.
    void showFor(TabletDevice* device);
    QString commentText() const;

signals:
    void sg_apply();
    void sg_cancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_bt_apply_clicked();
    void on_bt_cancel_clicked();

private:
    Ui::CommentProgForm* m_ui;
    int m_maxLength = 0;
};
