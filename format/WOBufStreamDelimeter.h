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
        buffer[size_t(fill++)] = byte;
        if (isFull() || (byte == delimiter && fill >= threshold))
            flush();
    }

    /// As write, with a fast path for the common case of bytes that stay below the threshold.
    void put(const char* bytes, size_t length)
    {
        if (fill + length < size_t(threshold)) {
            std::memcpy(buffer.data() + fill, bytes, length);
            fill += int(length);
        } else {
            write(bytes, qint64(length));
        }
    }

private:
    char delimiter;
    int threshold;
};
