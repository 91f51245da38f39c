#include "FakeViews.h"

#include "app/MainForm.h"
#include "core/DisplayFormat.h"
#include "core/Settings.h"

#include <QAction>
#include <QtTest>

// A settings file written before the first start decides the menus (its own process, so the
// settings object is first built from this file).
class TestMainFormStoredSettings : public QObject
{
    Q_OBJECT

private slots:
    void outOfRangeValuesFallBackToFirstEntries()
    {
        {
            Settings writer(Settings::homeFolder());
            writer.setTemperatureUnit(7);
            writer.setTemperaturePrecision(7);
            writer.setHumidityPrecision(-1);
            writer.setKvFamily(0);
            writer.setAddCommentToFileName(1);
            writer.setPdfColour(5);
            writer.setPdfLanguage(1);
        }
        MainForm window(new FakeDeviceView, new FakeFileView, new QWidget);
        auto checked = [&](const char* name) { return window.findChild<QAction*>(name)->isChecked(); };

        QVERIFY(checked("a_temperature_d1"));
        QVERIFY(!checked("a_temperature_d2") && !checked("a_temperature_d3"));
        QVERIFY(checked("a_temperature_p1"));
        QVERIFY(!checked("a_temperature_p4"));
        QCOMPARE(window.findChild<QAction*>("a_temperature_p1")->text(), QStringLiteral("Точность 0.0"));
        QVERIFY(checked("a_humidity_p1"));
        QCOMPARE(temperatureFormat().unit(), 0);
        QCOMPARE(temperatureFormat().decimals(), 1);
        QCOMPARE(humidityFormat().decimals(), 1);
        QCOMPARE(Settings::instance().temperatureUnit(), 0);

        QVERIFY(!checked("a_sensType_kv"));
        QVERIFY(checked("a_autoiSave_addComment"));
        QVERIFY(checked("a_pdf_black") && !checked("a_pdf_colourful"));
        QVERIFY(checked("a_pdf_en") && !checked("a_pdf_ru"));
    }
};

QTEST_MAIN(TestMainFormStoredSettings)
#include "tst_MainFormStoredSettings.moc"
