#include "widgets/MessageRecorder.h"

MessageRecorder::MessageRecorder()
    : m_previous(setMessageHandler(this))
{ }

MessageRecorder::~MessageRecorder()
{
    setMessageHandler(m_previous);
}

void MessageRecorder::clear()
{
    m_answers.clear();
    m_messages.clear();
    m_questions.clear();
}

void MessageRecorder::showMessage(const QString& text, MessageLevel level)
{
    m_messages.append({text, level});
}

bool MessageRecorder::askYesNo(const QString& text)
{
    m_questions.append(text);
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}
