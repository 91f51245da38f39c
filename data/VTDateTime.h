#pragma once

#include <QDateTime>

#include "data/VTFormatter.h"

/// A moment given as seconds since 2000-01-01 00:00:00 (taken as unsigned), written with the
/// chosen fields as two digits each: "31.08.2021 14:05:09". Moments 100 years on or later,
/// and so -1, give an empty text.
class VTDateTime : public VTFormatter
{
public:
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

    QByteArray text(qint32 value) const override;
    const QVector<quint32>& steps() const override;

    /// Seconds since 2000-01-01 of the date and time as they read (no time zone conversion),
    /// with the year taken modulo 256 from 2000; -1 for an invalid date-time.
    static qint64 secondsSince2000(const QDateTime& moment);

private:
    quint8 fields;
};
