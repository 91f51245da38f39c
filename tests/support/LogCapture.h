#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

/// Collects the debug log lines written while it lives (one text per line, as written), with
/// every level of the program's own categories (kv.*) switched on, quiet as they are by default.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& line) const { return lines_.contains(line); }
    void clear() { lines_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static void enableProgramCategories(QLoggingCategory* category);

    QStringList lines_;
    QtMessageHandler previous;
    QLoggingCategory::CategoryFilter previousFilter;
};
