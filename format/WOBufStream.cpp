#include "format/WOBufStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

WOBufStream::WOBufStream(int capacity, FlushAction flushAction)
    : m_buffer(size_t(std::max(capacity, 1)))
    , m_capacity(std::max(capacity, 1))
    , m_flushAction(std::move(flushAction))
{ }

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
    const int count = int(std::min<qint64>(length, m_capacity - m_fill));
    std::memcpy(m_buffer.data() + m_fill, bytes, size_t(count));
    m_fill += count;
    return count;
}

void WOBufStream::flush()
{
    if (m_fill == 0)
        return;
    m_flushAction(m_buffer.data(), m_fill);
    m_fill = 0;
}
