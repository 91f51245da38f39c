#include "core/DisplayFormat.h"

namespace {
enum TemperatureUnit { Celsius = 0, Fahrenheit = 1, Kelvin = 2 };
constexpr double kKelvinOffset = 273.15;
} // namespace

DisplayFormat::DisplayFormat(Quantity quantity)
    : m_quantity(quantity)
{ }

int DisplayFormat::temperatureUnit() const
{
    return m_quantity == Quantity::Temperature ? m_unit : Celsius;
}

double DisplayFormat::toUnit(double value) const
{
    switch (temperatureUnit()) {
    case Fahrenheit:
        return value * 9 / 5 + 32;
    case Kelvin:
        return value + kKelvinOffset;
    default:
        return value;
    }
}

double DisplayFormat::fromUnit(double value) const
{
    switch (temperatureUnit()) {
    case Fahrenheit:
        return (value - 32) * 5 / 9;
    case Kelvin:
        return value - kKelvinOffset;
    default:
        return value;
    }
}

QString DisplayFormat::text(double value) const
{
    return QString::number(toUnit(value), 'f', m_decimals);
}

QString DisplayFormat::deltaText(double value) const
{
    const double delta = temperatureUnit() == Fahrenheit ? value * 9 / 5 : value;
    return QString::number(delta, 'f', m_decimals);
}

QString DisplayFormat::unitText() const
{
    if (m_quantity == Quantity::Humidity)
        return QStringLiteral("%");
    switch (m_unit) {
    case Fahrenheit:
        return QStringLiteral("°F");
    case Kelvin:
        return QStringLiteral("K");
    default:
        return QStringLiteral("°C");
    }
}

DisplayFormat& temperatureFormat()
{
    static DisplayFormat format(DisplayFormat::Quantity::Temperature);
    return format;
}

DisplayFormat& humidityFormat()
{
    static DisplayFormat format(DisplayFormat::Quantity::Humidity);
    return format;
}
