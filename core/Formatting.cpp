#include "core/Formatting.h"

#include "core/DisplayFormat.h"

#include <cstdlib>

namespace {
constexpr int kGenericDecimals = 2;

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}
} // namespace

QString formatValue(double value, ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Temperature:
        return temperatureFormat().text(value);
    case ChannelKind::Humidity:
        return humidityFormat().text(value);
    default:
        return fixed(value, kGenericDecimals);
    }
}

QString formatDelta(double value, ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Temperature:
        return temperatureFormat().deltaText(value);
    case ChannelKind::Humidity:
        return humidityFormat().text(value);
    default:
        return fixed(value, kGenericDecimals);
    }
}

QString formatPlain(double value, ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Temperature:
        return fixed(value, temperatureFormat().decimals());
    case ChannelKind::Humidity:
        return fixed(value, humidityFormat().decimals());
    default:
        return fixed(value, kGenericDecimals);
    }
}

double toDisplayUnit(double value, ChannelKind kind)
{
    return kind == ChannelKind::Temperature ? temperatureFormat().toUnit(value) : value;
}

QString unitSuffix(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Temperature:
        return temperatureFormat().unitText();
    case ChannelKind::Humidity:
        return humidityFormat().unitText();
    default:
        return QString();
    }
}

QString kindCaption(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Temperature:
        return QStringLiteral("Температура");
    case ChannelKind::Humidity:
        return QStringLiteral("Влажность");
    default:
        return QStringLiteral("Единицы");
    }
}

QString formatDuration(int seconds)
{
    const long long total = std::llabs(static_cast<long long>(seconds));
    const long long s = total % 60;
    const long long m = total / 60 % 60;
    const long long h = total / 3600 % 24;
    const long long d = total / 86400;
    const QChar zero(QLatin1Char('0'));

    QString text;
    if (d > 0)
        text += QStringLiteral("%1д ").arg(d);
    if (d > 0 || h > 0)
        text += QStringLiteral("%1ч ").arg(h, 2, 10, zero);
    if (d > 0 || h > 0 || m > 0)
        text += QStringLiteral("%1м ").arg(m, 2, 10, zero);
    text += QStringLiteral("%1с").arg(s, 2, 10, zero);
    return text;
}

QString stateStyleSheet(int state)
{
    switch (state) {
    case StateGood:
        return QStringLiteral("background-color: rgb(192, 255, 192);");
    case StateAttention:
        return QStringLiteral("background-color: rgb(255, 192, 128);");
    case StateFault:
        return QStringLiteral("background-color: rgb(255, 192, 192);");
    default:
        return QStringLiteral("background-color: rgb(255, 255, 255);");
    }
}
