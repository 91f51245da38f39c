#pragma once

#include "data/WOBufStream.h"

/// A buffer that also flushes early, at the first delimiter byte once its fill has reached a
/// threshold, so that the loads it hands on end at a delimiter whenever possible.
class WOBufStreamDelimeter : public WOBufStream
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

private:
    char delimiter;
    int threshold;
};
