#pragma once

#include <cstring>

#include "format/WOBufStream.h"

/// A buffer that also flushes early, at the first delimiter byte once its fill has reached a
/// threshold, so that the loads it hands on end at a delimiter whenever possible.
class WOBufStreamDelimeter final : public WOBufStream
{
public:
    WOBufStreamDelimeter(int capacity, int threshold, char delimiter, FlushAction flushAction);

    qint64 write(const char* bytes, qint64 length) override;

    /// Appends one byte; the fast path for writing literal text byte by byte.
    void put(char byte)
    {
        m_buffer[size_t(m_fill++)] = byte;
        if (isFull() || (byte == m_delimiter && m_fill >= m_threshold))
            flush();
    }

    /// As write, with a fast path for the common case of bytes that stay below the threshold.
    void put(const char* bytes, size_t length)
    {
        if (m_fill + length < size_t(m_threshold)) {
            std::memcpy(m_buffer.data() + m_fill, bytes, length);
            m_fill += int(length);
        } else {
            write(bytes, qint64(length));
        }
    }

private:
    char m_delimiter;
    int m_threshold;
};
