#include "views/BatchProgress.h"

#include <QCoreApplication>

#include <limits>

namespace {
constexpr int kShowAfterMs = 500;
}

BatchProgress::BatchProgress(const QString& text, QWidget* parent)
    : m_dialog(text, QStringLiteral("Отмена"), 0, 0, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("Обработка файлов"));
    m_dialog.setWindowModality(Qt::WindowModal);
    // Shown here, by the time taken, not by the dialog's own estimate.
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setMinimumWidth(400);
    m_running.start();
}

bool BatchProgress::step(int done, int total)
{
    if (m_dialog.maximum() != total)
        m_dialog.setMaximum(total);
    m_dialog.setValue(done);
    if (m_dialog.isHidden() && m_running.elapsed() >= kShowAfterMs && done < total)
        m_dialog.show();
    QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_dialog.wasCanceled();
}
