#pragma once

#include <QSaveFile>
#include <QString>
#include <vector>

#include "format/WOStream.h"

/// Writes a file safely: the bytes go to a new file beside the target, which replaces the target
/// only when `close` finds every write succeeded. Until then, and after any failure, a file
/// already at the target stays as it was. A symbolic link at the target is replaced by the file,
/// not followed.
class MyStream : public WOStream
{
public:
    MyStream() = default;
    /// Discards a file still open.
    ~MyStream() override;

    /// Starts writing the named file, discarding one still open; false when it cannot be created.
    bool open(const QString& fileName);
    /// Always accepts the bytes; a failure to store them is reported by `close`.
    qint64 write(const char* bytes, qint64 length) override;
    qint64 size() const override { return m_written + m_fill; }
    /// Stores what is left and puts the file in place; false, leaving the target untouched,
    /// when opening, any write or the replacement failed.
    bool close();
    /// Why the last open or close failed.
    QString errorString() const { return m_error; }

private:
    void flush();
    /// Hands bytes to the file, counting them, or notes the failure.
    void store(const char* bytes, qint64 length);
    void fail();

    QSaveFile m_file;
    /// The link the finished file replaces; empty when the target is no link.
    QString m_linkToReplace;
    bool m_ok = false;
    /// Whole blocks go to the unbuffered file, so each byte is copied once on its way.
    std::vector<char> m_buffer = std::vector<char>(64 * 1024);
    int m_fill = 0;
    qint64 m_written = 0;
    QString m_error;
};
