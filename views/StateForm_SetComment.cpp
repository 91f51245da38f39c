#include "views/StateForm_SetComment.h"

#include "ui_StateForm_SetComment.h"

#include "widgets/Messages.h"
#include "views/StateCommandRules.h"

StateForm_SetComment::StateForm_SetComment(QWidget* parent) : QWidget(parent), ui(new Ui::StateForm_SetComment)
{
    ui->setupUi(this);
}

StateForm_SetComment::~StateForm_SetComment()
{
    delete ui;
}

void StateForm_SetComment::open(const QString& comment, int maxLength)
{
    ui->ed_comment->setText(comment);
    maxLength_ = maxLength;
    show();
}

void StateForm_SetComment::on_bt_ok_clicked()
{
    const QString comment = ui->ed_comment->text();
    if (const auto blocker = StateCommandRules::commentBlocker(comment, maxLength_)) {
        blocker->show();
        return;
    }
    hide();
    emit sg_commentComplite(comment);
}

void StateForm_SetComment::on_bt_cancel_clicked()
{
    hide();
}
