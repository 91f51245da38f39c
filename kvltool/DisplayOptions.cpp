#include "kvltool/DisplayOptions.h"

#include "core/DisplayChoices.h"
#include "core/DisplayFormat.h"
#include "core/SettingsSource.h"

#include <QStringList>

DisplayOptions::DisplayOptions()
    : m_unit(QStringLiteral("unit"), QStringLiteral("Temperature unit: C, F or K."), QStringLiteral("unit"))
    , m_precision(QStringLiteral("precision"), QStringLiteral("Decimals of values: 1 to 4."), QStringLiteral("n"))
{ }

void DisplayOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(m_unit);
    parser.addOption(m_precision);
}

QString DisplayOptions::apply(const QCommandLineParser& parser) const
{
    SettingsSource::current().displayChoices().applyToFormats();

    if (parser.isSet(m_unit)) {
        const int index = QStringList{QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("K")}.indexOf(
            parser.value(m_unit).toUpper());
        if (index < 0)
            return QStringLiteral("--unit must be C, F or K");
        temperatureFormat().setUnit(index);
    }
    if (parser.isSet(m_precision)) {
        bool ok = false;
        const int decimals = parser.value(m_precision).toInt(&ok);
        if (!ok || decimals < 1 || decimals > 4)
            return QStringLiteral("--precision must be 1, 2, 3 or 4");
        temperatureFormat().setDecimals(decimals);
        humidityFormat().setDecimals(decimals);
    }
    return QString();
}
