#pragma once

#include "onewire/TabletDevice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// Register fields and texts the logger families store alike: BCD clock fields, the comment at
/// 0x0080, and the check of the next mission's alarm thresholds.
namespace LoggerFields {

int fromBcd(quint8 value);
quint8 toBcd(int value);
/// An hours register: in 12-hour mode (bit 6) bit 5 means PM, and 12 AM / 12 PM are hours 0 / 12.
int decodeHours(quint8 value);
/// A local date and time, invalid when any field is out of range.
QDateTime localDateTime(int year, int month, int day, int hours, int minutes, int seconds);

/// Rounds half away from zero.
int roundAway(double x);

/// The comment stored in `bytes`: empty for no bytes or erased memory (every byte up to the
/// first 00h is FFh), otherwise the first `maxLength` bytes as Windows-1251 text up to a NUL.
QString decodeComment(const QByteArray& bytes, int maxLength);
/// The Windows-1251 bytes of `text` followed by its 00h terminator.
QByteArray encodeComment(const QString& text);

/// The messages a threshold check returns, in the order they are tested.
struct ThresholdMessages
{
    QString lowOutside;
    QString highOutside;
    QString notOrdered;
};

/// Checks `requested` against [rawMin, rawMax] and stores the corrected pair in `stored`: both
/// clamped into the range, the full range when they end up equal, otherwise low < high.
/// Returns the first message that applies, or an empty text when the pair is accepted.
QString checkThresholds(const TabletDevice::Thresholds& requested, int rawMin, int rawMax,
                        TabletDevice::Thresholds* stored, const ThresholdMessages& messages);

} // namespace LoggerFields
