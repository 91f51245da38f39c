#include "data/MyStream.h"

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
    if (file.isOpen() && ok) {
        if (file.write(buffer, fill) == fill)
            written += fill;
        else
            fail();
    }
    fill = 0;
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
