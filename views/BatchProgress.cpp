#include "views/BatchProgress.h"

#include <QCoreApplication>

#include <limits>

namespace {
constexpr int kShowAfterMs = 500;
}

BatchProgress::BatchProgress(const QString& text, QWidget* parent)
    : dialog(text, QStringLiteral("Отмена"), 0, 0, parent)
{
    dialog.setWindowTitle(QStringLiteral("Обработка файлов"));
    dialog.setWindowModality(Qt::WindowModal);
    // Shown here, by the time taken, not by the dialog's own estimate.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumWidth(400);
    running.start();
}

bool BatchProgress::step(int done, int total)
{
    if (dialog.maximum() != total)
        dialog.setMaximum(total);
    dialog.setValue(done);
    if (dialog.isHidden() && running.elapsed() >= kShowAfterMs && done < total)
        dialog.show();
    QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
    return !dialog.wasCanceled();
}
