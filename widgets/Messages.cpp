#include "widgets/Messages.h"

#include "widgets/MessageHandler.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

class MessageBoxHandler : public MessageHandler
{
public:
    void showMessage(const QString& text, MessageLevel level) override
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        QString title = QStringLiteral("Сообщение");
        switch (level) {
        case MessageNote:
        case MessageInformation:
            title = QStringLiteral("Информация");
            break;
        case MessageWarning:
            icon = QMessageBox::Warning;
            title = QStringLiteral("Предупреждение");
            break;
        case MessageCritical:
            icon = QMessageBox::Critical;
            title = QStringLiteral("Ошибка");
            break;
        default:
            break;
        }
        QMessageBox box(icon, title, text, QMessageBox::Ok);
        box.exec();
    }

    bool askYesNo(const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Действие"), text);
        QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes;
    }
};

MessageBoxHandler& messageBoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

MessageHandler*& currentHandler()
{
    static MessageHandler* handler = &messageBoxHandler();
    return handler;
}

} // namespace

MessageHandler* setMessageHandler(MessageHandler* handler)
{
    MessageHandler* previous = currentHandler();
    currentHandler() = handler ? handler : &messageBoxHandler();
    return previous;
}

void showMessage(const QString& text, MessageLevel level)
{
    currentHandler()->showMessage(text, level);
}

bool askYesNo(const QString& text)
{
    return currentHandler()->askYesNo(text);
}
