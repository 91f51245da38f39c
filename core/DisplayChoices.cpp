#include "core/DisplayChoices.h"

#include "core/DisplayFormat.h"
#include "core/Settings.h"

namespace {

int knownIndex(int stored, int count)
{
    return stored >= 0 && stored < count ? stored : 0;
}

} // namespace

DisplayChoices DisplayChoices::from(const Settings& settings)
{
    DisplayChoices choices;
    choices.temperatureUnit = knownIndex(settings.temperatureUnit(), UnitCount);
    choices.temperaturePrecision = knownIndex(settings.temperaturePrecision(), PrecisionCount);
    choices.humidityPrecision = knownIndex(settings.humidityPrecision(), PrecisionCount);
    choices.pdfColour = settings.pdfColour() == 1;
    choices.pdfLanguage = knownIndex(settings.pdfLanguage(), 2);
    return choices;
}

void DisplayChoices::applyToFormats() const
{
    temperatureFormat().setUnit(temperatureUnit);
    temperatureFormat().setDecimals(temperaturePrecision + 1);
    humidityFormat().setDecimals(humidityPrecision + 1);
}
