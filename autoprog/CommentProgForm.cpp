#include "autoprog/CommentProgForm.h"

#include "ui_CommentProgForm.h"

#include "onewire/TabletDevice.h"
#include "widgets/Messages.h"

#include <QCloseEvent>

CommentProgForm::CommentProgForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::CommentProgForm)
{
    m_ui->setupUi(this);
}

CommentProgForm::~CommentProgForm()
{
    delete m_ui;
}

void CommentProgForm::showFor(TabletDevice* device)
{
    if (!device || !device->isWritable())
        return;
    m_maxLength = device->maxCommentLength();
    m_ui->lb_deviceField->setText(device->modelName());
    m_ui->lb_serialField->setText(device->romString());
    m_ui->ed_comment->setText(device->comment());
    show();
}

QString CommentProgForm::commentText() const
{
    return m_ui->ed_comment->text();
}

void CommentProgForm::on_bt_apply_clicked()
{
    if (commentText().size() > m_maxLength) {
        showMessage(QStringLiteral("Максимальный размер комментария: %1").arg(m_maxLength), MessageCritical);
        return;
    }
    hide();
    emit sg_apply();
}

void CommentProgForm::on_bt_cancel_clicked()
{
    close();
}

void CommentProgForm::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (askYesNo(QStringLiteral("Прервать запуск миссии?"))) {
        event->accept();
        emit sg_cancel();
    } else {
        event->ignore();
    }
}
