#pragma once

#include <QString>

/// What a logged value is: 1 temperature (°C), 2 humidity (%), anything else a generic
/// quantity without unit. The numbers are those written wherever a kind is stored or shown.
enum class ChannelKind : int { Generic = 0, Temperature = 1, Humidity = 2 };

/// A stored value converted into the display unit and written with the display decimals.
QString formatValue(double value, ChannelKind kind);
/// A difference of two stored values (no unit offset), written like formatValue.
QString formatDelta(double value, ChannelKind kind);
/// A value already in the display unit, written with the display decimals.
QString formatPlain(double value, ChannelKind kind);
/// A stored value converted into the display unit.
double toDisplayUnit(double value, ChannelKind kind);
/// "°C"/"°F"/"K" for temperature, "%" for humidity, empty otherwise.
QString unitSuffix(ChannelKind kind);
/// "Температура", "Влажность" or "Единицы".
QString kindCaption(ChannelKind kind);

/// A duration as "1д 01ч 01м 01с", leading zero pieces left out; the sign is dropped.
QString formatDuration(int seconds);

/// Date-time formats for QDateTime::toString.
inline const QString kDateTimeWithSecondsFormat = QStringLiteral("yyyy-MM-dd HH:mm [ss]");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
inline const QString kDateTimeTwoLineFormat = QStringLiteral("yyyy-MM-dd\nHH:mm");
inline const QString kTableDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

/// Widget states painted as a background colour.
enum WidgetState { StateGood = 1, StateAttention = 2, StateFault = 3 };
/// The style sheet painting a widget's background for `state` (white for any other value).
QString stateStyleSheet(int state);
