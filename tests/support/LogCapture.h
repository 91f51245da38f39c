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

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static void enableProgramCategories(QLoggingCategory* category);

    QStringList m_lines;
    QtMessageHandler m_previous;
    QLoggingCategory::CategoryFilter m_previousFilter;
};
