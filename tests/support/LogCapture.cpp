#include "tests/support/LogCapture.h"

namespace {
QStringList* currentLines = nullptr;
QLoggingCategory::CategoryFilter outerFilter = nullptr;
}

LogCapture::LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler))
{
    currentLines = &lines_;
    previousFilter = QLoggingCategory::installFilter(&LogCapture::enableProgramCategories);
    if (previousFilter != &LogCapture::enableProgramCategories)
        outerFilter = previousFilter;
}

LogCapture::~LogCapture()
{
    QLoggingCategory::installFilter(previousFilter);
    if (previousFilter != &LogCapture::enableProgramCategories)
        outerFilter = nullptr;
    qInstallMessageHandler(previous);
    currentLines = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (currentLines)
        currentLines->append(text);
}

void LogCapture::enableProgramCategories(QLoggingCategory* category)
{
    if (outerFilter)
        outerFilter(category);
    if (qstrncmp(category->categoryName(), "kv.", 3) == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, true);
    }
}
