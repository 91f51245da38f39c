#pragma once

class Settings;

/// The display and report choices kept in Settings.bin as menu indexes. A stored value the
/// menus do not know takes the first item (Celsius, "Точность 0.0", black-and-white, Russian),
/// so nothing read from the file reaches a formatter unchecked. The program and kvltool both
/// read the settings through this one mapping.
struct DisplayChoices
{
    static constexpr int UnitCount = 3;
    static constexpr int PrecisionCount = 4;

    // The initial values are a fresh installation's choices.
    int temperatureUnit = 0; ///< 0 Celsius, 1 Fahrenheit, 2 Kelvin
    int temperaturePrecision = 3; ///< menu index; decimals shown = index + 1
    int humidityPrecision = 3; ///< menu index; decimals shown = index + 1
    bool pdfColour = true;
    int pdfLanguage = 0; ///< 0 Russian, 1 English

    static DisplayChoices from(const Settings& settings);
    bool operator==(const DisplayChoices& other) const
    {
        return temperatureUnit == other.temperatureUnit && temperaturePrecision == other.temperaturePrecision
            && humidityPrecision == other.humidityPrecision && pdfColour == other.pdfColour
            && pdfLanguage == other.pdfLanguage;
    }
    /// Sets the process-wide temperature and humidity display formats.
    void applyToFormats() const;
};
