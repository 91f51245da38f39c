#include "format/WOBufStreamDelimeter.h"

#include <algorithm>
#include <cstring>
#include <utility>

WOBufStreamDelimeter::WOBufStreamDelimeter(int capacity, int threshold, char delimiter, FlushAction flushAction)
    : WOBufStream(capacity, std::move(flushAction))
    , m_delimiter(delimiter)
    , m_threshold(threshold)
{ }

qint64 WOBufStreamDelimeter::write(const char* bytes, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const char* next = bytes + done;
        const qint64 room = std::min<qint64>(length - done, m_capacity - m_fill);
        // The first bytes cannot bring the fill to the threshold: no need to look at them.
        const qint64 unchecked = std::clamp<qint64>(m_threshold - 1 - m_fill, 0, room);
        const void* found = std::memchr(next + unchecked, m_delimiter, size_t(room - unchecked));
        const qint64 count = found ? static_cast<const char*>(found) - next + 1 : room;
        done += append(next, count);
        if (found || isFull())
            flush();
    }
    return length;
}
