#include "tests/support/LogCapture.h"

namespace {
QStringList* currentLines = nullptr;
QLoggingCategory::CategoryFilter outerFilter = nullptr;
} // namespace

LogCapture::LogCapture()
    : m_previous(qInstallMessageHandler(&LogCapture::handler))
{
    currentLines = &m_lines;
    m_previousFilter = QLoggingCategory::installFilter(&LogCapture::enableProgramCategories);
    if (m_previousFilter != &LogCapture::enableProgramCategories)
        outerFilter = m_previousFilter;
}

LogCapture::~LogCapture()
{
    QLoggingCategory::installFilter(m_previousFilter);
    if (m_previousFilter != &LogCapture::enableProgramCategories)
        outerFilter = nullptr;
    qInstallMessageHandler(m_previous);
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
