#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

/// The progress window of a check or conversion of many files: a window-modal progress bar with
/// a cancel button, shown once the work has run for half a second. Each step lets the program
/// handle its events, so the window stays responsive between files; user input reaches only the
/// progress window (before it shows, input waits).
class BatchProgress
{
public:
    BatchProgress(const QString& text, QWidget* parent);

    /// Notes that `done` of `total` files are done; false once the user cancelled.
    bool step(int done, int total);

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_running;
};
