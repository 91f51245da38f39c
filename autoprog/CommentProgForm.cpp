#include "autoprog/CommentProgForm.h"

#include "ui_CommentProgForm.h"

#include "widgets/Messages.h"
#include "onewire/TabletDevice.h"

#include <QCloseEvent>

CommentProgForm::CommentProgForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::CommentProgForm)
{
    ui->setupUi(this);
}

CommentProgForm::~CommentProgForm()
{
    delete ui;
}

void CommentProgForm::showFor(TabletDevice* device)
{
    if (!device || !device->isWritable())
        return;
    maxLength_ = device->maxCommentLength();
    ui->lb_deviceField->setText(device->modelName());
    ui->lb_serialField->setText(device->romString());
    ui->ed_comment->setText(device->comment());
    show();
}

QString CommentProgForm::commentText() const
{
    return ui->ed_comment->text();
}

void CommentProgForm::on_bt_apply_clicked()
{
    if (commentText().size() > maxLength_) {
        showMessage(QStringLiteral("Максимальный размер комментария: %1").arg(maxLength_), MessageCritical);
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
