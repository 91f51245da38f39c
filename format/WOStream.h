#pragma once

#include <QtGlobal>

/// A write-only byte sink that counts what it accepted.
class WOStream
{
public:
    virtual ~WOStream() = default;

    /// Returns the number of bytes accepted.
    virtual qint64 write(const char* bytes, qint64 length) = 0;
    virtual qint64 size() const = 0;
};
