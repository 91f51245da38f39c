#pragma once

#include <QDateTime>

#include <limits>

#include "format/VTFormatter.h"

/// A moment given as seconds since 2000-01-01 00:00:00, earlier moments negative, written with
/// the chosen fields as two digits each: "31.08.2021 14:05:09". The century takes more digits
/// from the year 10000 on, and years before 1 read as the toolkit writes them ("-0005").
/// `invalid` gives an empty text.
class VTDateTime : public VTFormatter
{
public:
    /// The value of no moment.
    static constexpr qint64 invalid = std::numeric_limits<qint64>::min();

    enum Field : quint8 {
        Weekday = 1,
        Day = 2,
        Month = 4,
        Century = 8,
        Year = 16,
        Hours = 32,
        Minutes = 64,
        Seconds = 128,
    };

    explicit VTDateTime(quint8 fields);

    QByteArray text(qint64 value) const override;
    const QVector<quint32>& steps() const override;

    /// Seconds since 2000-01-01 of the date and time as they read (no time zone conversion);
    /// `invalid` for an invalid date-time.
    static qint64 secondsSince2000(const QDateTime& moment);

private:
    quint8 m_fields;
};
