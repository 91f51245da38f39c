#pragma once

#include "widgets/MessageHandler.h"

#include <QList>
#include <QStringList>

/// A message handler for tests: while it lives, messages are recorded instead of shown and
/// questions take the queued answers (no answer queued: "Нет", and the question is still
/// recorded so a test can notice it).
class MessageRecorder : public MessageHandler
{
public:
    struct Message
    {
        QString text;
        MessageLevel level;
    };

    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    /// Queues the answer to the next question.
    void answer(bool yes) { m_answers.append(yes); }

    const QList<Message>& messages() const { return m_messages; }
    const QStringList& questions() const { return m_questions; }
    void clear();

    void showMessage(const QString& text, MessageLevel level) override;
    bool askYesNo(const QString& text) override;

private:
    MessageHandler* m_previous;
    QList<bool> m_answers;
    QList<Message> m_messages;
    QStringList m_questions;
};
