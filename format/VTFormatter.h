#pragma once

#include <QByteArray>
#include <QVector>

/// Turns a value into one-byte (Windows-1251) text in one fixed format, and offers a table of
/// round step sizes for such values (used to choose chart ticks). Values are held in 64 bits so
/// that dates far from 2000 fit; formats of 32-bit quantities take the low 32 bits.
class VTFormatter
{
public:
    virtual ~VTFormatter() = default;

    virtual QByteArray text(qint64 value) const = 0;
    /// Text shown after the value; empty when there is none.
    virtual QByteArray suffix() const { return {}; }
    /// Ascending round step sizes for values of this format.
    virtual const QVector<quint32>& steps() const;
    virtual bool isSigned() const { return false; }
};
