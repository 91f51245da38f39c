#include "format/WOBufStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

WOBufStream::WOBufStream(int capacity, FlushAction flushAction)
    : buffer(size_t(std::max(capacity, 1))), capacity(std::max(capacity, 1)),
      flushAction(std::move(flushAction))
{
}

qint64 WOBufStream::write(const char* bytes, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        done += append(bytes + done, length - done);
        if (isFull())
            flush();
    }
    return length;
}

int WOBufStream::append(const char* bytes, qint64 length)
{
    const int count = int(std::min<qint64>(length, capacity - fill));
    std::memcpy(buffer.data() + fill, bytes, size_t(count));
    fill += count;
    return count;
}

void WOBufStream::flush()
{
    if (fill == 0)
        return;
    flushAction(buffer.data(), fill);
    fill = 0;
}
