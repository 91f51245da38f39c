#pragma once

#include <functional>
#include <vector>

#include "format/WOStream.h"

/// A memory buffer that hands its contents to a flush action whenever it fills up, then starts
/// empty again.
class WOBufStream : public WOStream
{
public:
    using FlushAction = std::function<void(const char* bytes, int length)>;

    WOBufStream(int capacity, FlushAction flushAction);

    qint64 write(const char* bytes, qint64 length) override;
    /// Bytes waiting in the buffer.
    qint64 size() const override { return m_fill; }

    /// Hands what the buffer holds to the flush action; an empty buffer does nothing.
    void flush();

protected:
    /// Copies up to `length` bytes, no more than fit; returns the count copied.
    int append(const char* bytes, qint64 length);
    bool isFull() const { return m_fill == m_capacity; }

    std::vector<char> m_buffer;
    int m_fill = 0;
    int m_capacity;

private:
    FlushAction m_flushAction;
};
