#include "tests/support/LogCapture.h"

namespace {
QStringList* currentLines = nullptr;
}

LogCapture::LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler))
{
    currentLines = &lines_;
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    currentLines = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (currentLines)
        currentLines->append(text);
}
