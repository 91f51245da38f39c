#pragma once

#include <QByteArray>
#include <QVector>

/// Turns a 32-bit value into one-byte (Windows-1251) text in one fixed format, and offers a
/// table of round step sizes for such values (used to choose chart ticks).
class VTFormatter
{
public:
    virtual ~VTFormatter() = default;

    virtual QByteArray text(qint32 value) const = 0;
    /// Text shown after the value; empty when there is none.
    virtual QByteArray suffix() const { return {}; }
    /// Ascending round step sizes for values of this format.
    virtual const QVector<quint32>& steps() const;
    virtual bool isSigned() const { return false; }
};
