#include "views/StateForm_SetComment.h"

#include "ui_StateForm_SetComment.h"

#include "views/StateCommandRules.h"
#include "widgets/Messages.h"

StateForm_SetComment::StateForm_SetComment(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::StateForm_SetComment)
{
    m_ui->setupUi(this);
}

StateForm_SetComment::~StateForm_SetComment()
{
    delete m_ui;
}

void StateForm_SetComment::open(const QString& comment, int maxLength)
{
    m_ui->ed_comment->setText(comment);
    m_maxLength = maxLength;
    show();
}

void StateForm_SetComment::on_bt_ok_clicked()
{
    const QString comment = m_ui->ed_comment->text();
    if (const auto blocker = StateCommandRules::commentBlocker(comment, m_maxLength)) {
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
