#include "format/MyStream.h"

#include <cstring>

MyStream::~MyStream()
{
    if (file.isOpen())
        file.cancelWriting();
}

bool MyStream::open(const QString& fileName)
{
    if (file.isOpen()) {
        file.cancelWriting();
        file.commit();
    }
    fill = 0;
    written = 0;
    error.clear();
    file.setFileName(fileName);
    ok = file.open(QIODevice::WriteOnly);
    if (!ok)
        error = file.errorString();
    return ok;
}

qint64 MyStream::write(const char* bytes, qint64 length)
{
    // A block as large as the buffer goes to the file as it is, not through the buffer.
    if (length >= qint64(sizeof buffer)) {
        flush();
        store(bytes, length);
        return length;
    }
    qint64 done = 0;
    while (done < length) {
        const int count = int(qMin<qint64>(length - done, qint64(sizeof buffer) - fill));
        std::memcpy(buffer + fill, bytes + done, size_t(count));
        fill += count;
        done += count;
        if (fill == int(sizeof buffer))
            flush();
    }
    return length;
}

void MyStream::flush()
{
    store(buffer, fill);
    fill = 0;
}

void MyStream::store(const char* bytes, qint64 length)
{
    if (!file.isOpen() || !ok || length == 0)
        return;
    if (file.write(bytes, length) == length)
        written += length;
    else
        fail();
}

void MyStream::fail()
{
    ok = false;
    error = file.errorString();
    file.cancelWriting();
}

bool MyStream::close()
{
    flush();
    if (file.isOpen()) {
        // commit() does not notice when its own final flush fails, so flush and check first.
        if (ok && !file.flush())
            fail();
        // commit() leaves the target alone when anything failed.
        if (!file.commit() && ok) {
            ok = false;
            error = file.errorString();
        }
    }
    return ok;
}
