#pragma once

#include <QString>

/// How values of one quantity are shown: the unit (temperature only: 0 Celsius,
/// 1 Fahrenheit, 2 Kelvin) and the number of decimals. Values come in °C or percent.
class DisplayFormat
{
public:
    enum class Quantity { Temperature, Humidity };

    explicit DisplayFormat(Quantity quantity);

    int unit() const { return m_unit; }
    int decimals() const { return m_decimals; }
    void setUnit(int unit) { m_unit = unit; }
    void setDecimals(int decimals) { m_decimals = decimals; }

    /// Converts a stored value into the display unit.
    double toUnit(double value) const;
    /// Converts a value in the display unit back into the stored unit.
    double fromUnit(double value) const;
    /// The value converted and written with the chosen decimals.
    QString text(double value) const;
    /// A difference of two values, converted without offset and written like text().
    QString deltaText(double value) const;
    /// "°C", "°F", "K" or "%".
    QString unitText() const;

private:
    int temperatureUnit() const;

    Quantity m_quantity;
    int m_unit = 0;
    int m_decimals = 2;
};

/// The process-wide temperature display format; the main window keeps it in line with the menu.
DisplayFormat& temperatureFormat();
/// The process-wide humidity display format.
DisplayFormat& humidityFormat();
