#include "core/DisplayFormat.h"
#include "core/FileNames.h"
#include "core/Formatting.h"

#include <QLocale>
#include <QtTest>

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Texts must not follow the system locale.
        QLocale::setDefault(QLocale(QLocale::German));
    }

    void cleanup()
    {
        temperatureFormat().setUnit(0);
        temperatureFormat().setDecimals(2);
        humidityFormat().setDecimals(2);
    }

    void values_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("25 C in F") << "value" << 1 << 1 << 1 << 25.0 << "77.0";
        QTest::newRow("25 C in K") << "value" << 2 << 2 << 1 << 25.0 << "298.15";
        QTest::newRow("-40 C in F") << "value" << 1 << 1 << 1 << -40.0 << "-40.0";
        QTest::newRow("C unchanged, rounded") << "value" << 0 << 3 << 1 << 21.06251 << "21.063";
        QTest::newRow("unknown unit is Celsius") << "value" << 7 << 1 << 1 << 25.0 << "25.0";
        QTest::newRow("humidity ignores unit") << "value" << 1 << 1 << 2 << 55.55 << "55.5";
        QTest::newRow("generic 2 decimals") << "value" << 1 << 4 << 0 << 1234.5 << "1234.50";
        QTest::newRow("delta F no offset") << "delta" << 1 << 1 << 1 << 10.0 << "18.0";
        QTest::newRow("delta K no offset") << "delta" << 2 << 1 << 1 << 10.0 << "10.0";
        QTest::newRow("delta humidity") << "delta" << 1 << 2 << 2 << 3.0 << "3.00";
        QTest::newRow("plain: no conversion") << "plain" << 1 << 3 << 1 << 77.0 << "77.000";
        QTest::newRow("plain humidity decimals") << "plain" << 0 << 1 << 2 << 40.26 << "40.3";
        QTest::newRow("plain generic") << "plain" << 0 << 4 << 5 << 1.0 << "1.00";
    }

    void values()
    {
        QFETCH(QString, function);
        QFETCH(int, unit);
        QFETCH(int, decimals);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, expected);
        temperatureFormat().setUnit(unit);
        temperatureFormat().setDecimals(decimals);
        humidityFormat().setDecimals(decimals);

        if (function == QLatin1String("value"))
            QCOMPARE(formatValue(value, ChannelKind(kind)), expected);
        else if (function == QLatin1String("delta"))
            QCOMPARE(formatDelta(value, ChannelKind(kind)), expected);
        else
            QCOMPARE(formatPlain(value, ChannelKind(kind)), expected);
    }

    void unitsAndConversions()
    {
        temperatureFormat().setUnit(1);
        QCOMPARE(unitSuffix(ChannelKind(1)), QStringLiteral("°F"));
        QCOMPARE(unitSuffix(ChannelKind(2)), QStringLiteral("%"));
        QCOMPARE(unitSuffix(ChannelKind(0)), QString());
        QCOMPARE(toDisplayUnit(100.0, ChannelKind(1)), 212.0);
        QCOMPARE(toDisplayUnit(100.0, ChannelKind(2)), 100.0);
        QCOMPARE(temperatureFormat().fromUnit(212.0), 100.0);
        temperatureFormat().setUnit(2);
        QCOMPARE(unitSuffix(ChannelKind(1)), QStringLiteral("K"));
        QCOMPARE(temperatureFormat().fromUnit(273.15), 0.0);
        temperatureFormat().setUnit(0);
        QCOMPARE(unitSuffix(ChannelKind(1)), QStringLiteral("°C"));
        QCOMPARE(kindCaption(ChannelKind(1)), QStringLiteral("Температура"));
        QCOMPARE(kindCaption(ChannelKind(2)), QStringLiteral("Влажность"));
        QCOMPARE(kindCaption(ChannelKind(3)), QStringLiteral("Единицы"));
    }

    void durations_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day hour minute second") << 90061 << "1д 01ч 01м 01с";
        QTest::newRow("one hour") << 3600 << "01ч 00м 00с";
        QTest::newRow("59 s") << 59 << "59с";
        QTest::newRow("zero") << 0 << "00с";
        QTest::newRow("negative") << -61 << "01м 01с";
        QTest::newRow("days keep zero pieces") << 86400 * 12 << "12д 00ч 00м 00с";
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << "24855д 03ч 14м 08с";
    }

    void durations()
    {
        QFETCH(int, seconds);
        QFETCH(QString, expected);
        QCOMPARE(formatDuration(seconds), expected);
    }

    void names_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comment") << "Склад №3 / холод"
                                 << "Склад _3 _ холод";
        QTest::newRow("allowed punctuation") << "Ёж-ё_(1).x !"
                                             << "Ёж-ё_(1).x !";
        QTest::newRow("path and shell characters") << "../a\\b:c*?\"<>|$`"
                                                   << ".._a_b_c________";
        QTest::newRow("other letters") << "Ünïcode Ω"
                                       << "_n_code _";
    }

    void names()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeName(text), expected);
    }

    void stateColours()
    {
        QCOMPARE(stateStyleSheet(1), QStringLiteral("background-color: rgb(192, 255, 192);"));
        QCOMPARE(stateStyleSheet(2), QStringLiteral("background-color: rgb(255, 192, 128);"));
        QCOMPARE(stateStyleSheet(3), QStringLiteral("background-color: rgb(255, 192, 192);"));
        QCOMPARE(stateStyleSheet(0), QStringLiteral("background-color: rgb(255, 255, 255);"));
    }

    void paths()
    {
        QCOMPARE(parentDirectory(QStringLiteral("/data/logs/a.kvl")), QStringLiteral("/data/logs"));
        QCOMPARE(relativePath(QStringLiteral("/data"), QStringLiteral("/data/logs/a.kvl")),
                 QStringLiteral("logs/a.kvl"));
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_Formatting.moc"
