#include "format/MyStream.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

MyStream::~MyStream()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool MyStream::open(const QString& fileName)
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit();
    }
    m_fill = 0;
    m_written = 0;
    m_error.clear();
    // A link at the target is replaced by the new file, never followed: QSaveFile would write
    // through it, so the file goes beside it first and is renamed over the link at the end.
    m_linkToReplace = QFileInfo(fileName).isSymLink() ? fileName : QString();
    m_file.setFileName(m_linkToReplace.isEmpty() ? fileName : fileName + QStringLiteral(".kvpart"));
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!m_ok)
        m_error = m_file.errorString();
    return m_ok;
}

qint64 MyStream::write(const char* bytes, qint64 length)
{
    // A block as large as the buffer goes to the file as it is, not through the buffer.
    if (length >= qint64(m_buffer.size())) {
        flush();
        store(bytes, length);
        return length;
    }
    qint64 done = 0;
    while (done < length) {
        const int count = int(qMin<qint64>(length - done, qint64(m_buffer.size()) - m_fill));
        std::memcpy(m_buffer.data() + m_fill, bytes + done, size_t(count));
        m_fill += count;
        done += count;
        if (m_fill == int(m_buffer.size()))
            flush();
    }
    return length;
}

void MyStream::flush()
{
    store(m_buffer.data(), m_fill);
    m_fill = 0;
}

void MyStream::store(const char* bytes, qint64 length)
{
    if (!m_file.isOpen() || !m_ok || length == 0)
        return;
    if (m_file.write(bytes, length) == length)
        m_written += length;
    else
        fail();
}

void MyStream::fail()
{
    m_ok = false;
    m_error = m_file.errorString();
    m_file.cancelWriting();
}

bool MyStream::close()
{
    flush();
    if (m_file.isOpen()) {
        // commit() does not notice when its own final flush fails, so flush and check first.
        if (m_ok && !m_file.flush())
            fail();
        // commit() leaves the target alone when anything failed.
        if (!m_file.commit() && m_ok) {
            m_ok = false;
            m_error = m_file.errorString();
        }
        if (m_ok && !m_linkToReplace.isEmpty()
            && ::rename(QFile::encodeName(m_file.fileName()).constData(),
                        QFile::encodeName(m_linkToReplace).constData())
                != 0) {
            m_ok = false;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(m_file.fileName());
        }
    }
    return m_ok;
}
