// The factory calibration applied to DS1922/DS1923 logs, against values worked out by hand.
//
// Calibration words used (most significant byte first at 0x240):
//   temperature Tr2 3DC0h = -10.125 °C, Tc2 3E00h = -10.0 °C, Tr3 8340h = 24.625 °C,
//   Tc3 8300h = 24.5 °C (offset -41 °C, 1/512 °C per step), Tr1 = 60 °C:
//     D1 = Tr2² - Tr1² = -3497.484375, D2 = (Tr3 - Tr1)·D1 + (Tr3² - Tr1²)·(Tr1 - Tr2) = -86203.34765625,
//     B = ((Tc3 - Tr3) - (Tc2 - Tr2))·D1/D2 = -0.010143122251315556,
//     A = (Tr1 - Tr2)·B/D1 = 0.0002033708722068282, C = (Tc2 - Tr2) - A·Tr1² - B·Tr1 = 0.001452195134351908;
//   humidity Hr1 5020h, Hc1 5100h, Hr2 8EC0h, Hc2 8E00h, Hr3 BDC0h, Hc3 BE80h
//   (%RH = word·5.02/65536/0.0307 - 0.958/0.0307):
//     P = -0.09201438965785512, Q = 0.0008263536399264822.
// Corrected value = t - (A·t² + B·t + C), and h - (P·h + Q·h² + E1 - Q·Hr1² - P·Hr1).
#include "Ds1922TestLine.h"

#include "loggers/Ds1922Calibration.h"
#include "loggers/Ds1922Model.h"

#include <QtTest>

namespace {

QByteArray block(std::initializer_list<quint16> words)
{
    QByteArray bytes;
    for (quint16 w : words)
        bytes.append(char(w >> 8)).append(char(w & 0xFF));
    return bytes.leftJustified(32, char(0));
}

const QByteArray handWorked = block({0x3DC0, 0x3E00, 0x8340, 0x8300, 0x5020, 0x5100, 0x8EC0, 0x8E00, 0xBDC0, 0xBE80});

void compareValues(const QVector<double>& actual, const QVector<double>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        QVERIFY2(std::fabs(actual[i] - expected[i]) < 1e-9,
                 qPrintable(QStringLiteral("value %1: %2 instead of %3")
                                .arg(i)
                                .arg(actual[i], 0, 'g', 17)
                                .arg(expected[i], 0, 'g', 17)));
}

} // namespace

class TestDs1922Calibration : public QObject
{
    Q_OBJECT

private slots:
    void temperatureCorrection()
    {
        const Ds1922Calibration calibration(*Ds1922Model::find(0x20), handWorked);
        QVector<double> values = {20.0, -10.0, 24.5, 60.0};
        calibration.correctTemperatures(values);
        compareValues(values, {20.12006190100923, -10.12322050486819, 24.62498093398073, 59.875});

        // The DS1922L uses the same reference Tr1 = 60 °C.
        QVector<double> l = {20.0};
        Ds1922Calibration(*Ds1922Model::find(0x40), handWorked).correctTemperatures(l);
        compareValues(l, {20.12006190100923});
    }

    void humidityCorrectionAndCompensation()
    {
        const Ds1922Calibration calibration(*Ds1922Model::find(0x20), handWorked);
        QVector<double> values = {20.0, 50.0, 90.0};
        calibration.correctHumidities(values);
        compareValues(values, {19.44263560757969, 50.46772465346973, 89.52071985619563});

        // (t·0.0035 + h·0.0307 - t²·4.3e-5) / (k·t + 0.0307 - t²·2e-6), t = T - 25,
        // k = 1e-5 above 15 °C, else -5e-5; only as many values as both channels have.
        QVector<double> humidity = {50.0, 50.0, 50.0, 80.0, 33.0};
        Ds1922Calibration::compensateHumidities(humidity, {30.0, 10.0, 25.0, 15.0});
        compareValues(humidity, {50.53501628664496, 47.51048387096775, 50.0, 77.95806451612901, 33.0});

        // A DS1922 has no humidity curve to apply.
        QVector<double> untouched = {50.0};
        Ds1922Calibration(*Ds1922Model::find(0x40), handWorked).correctHumidities(untouched);
        compareValues(untouched, {50.0});
    }

    // A record that would move a reading by more than 10 °C or 20 %RH is damaged: neither
    // correction is applied and the raw conversion stands.
    void implausibleCorrectionIsNotApplied_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("applied");
        QTest::newRow("sound record") << handWorked << true;
        QTest::newRow("Tc2 off by 16 °C")
            << block({0x3DC0, 0x5E00, 0x8340, 0x8300, 0x5020, 0x5100, 0x8EC0, 0x8E00, 0xBDC0, 0xBE80}) << false;
        QTest::newRow("Tc3 off by 30 °C")
            << block({0x3DC0, 0x3E00, 0x8340, 0xBF00, 0x5020, 0x5100, 0x8EC0, 0x8E00, 0xBDC0, 0xBE80}) << false;
        QTest::newRow("Hc1 off by 60 %RH")
            << block({0x3DC0, 0x3E00, 0x8340, 0x8300, 0x5020, 0x9100, 0x8EC0, 0x8E00, 0xBDC0, 0xBE80}) << false;
        QTest::newRow("all words FFFFh") << block(
            {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})
                                         << true; // no curve: nothing moves
        QTest::newRow("nearly equal points")
            << block({0x3DC0, 0x0000, 0x3DC1, 0xFFFF, 0x5020, 0x5100, 0x8EC0, 0x8E00, 0xBDC0, 0xBE80}) << false;
    }

    void implausibleCorrectionIsNotApplied()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, applied);
        const Ds1922Calibration calibration(*Ds1922Model::find(0x20), record);
        const QVector<double> rawTemperatures = {-40.0, -10.0, 20.0, 60.0, 85.0};
        const QVector<double> rawHumidities = {0.0, 20.0, 50.0, 80.0, 100.0};
        QVector<double> temperatures = rawTemperatures;
        QVector<double> humidities = rawHumidities;
        QCOMPARE(calibration.correct(temperatures, humidities), applied);
        if (applied)
            return;
        QCOMPARE(temperatures, rawTemperatures);
        QCOMPARE(humidities, rawHumidities);
    }

    void degenerateCalibrationChangesNothing()
    {
        // Tr2 equal to Tr1 makes D1 zero: no curve.
        QVector<double> values = {20.0};
        Ds1922Calibration(*Ds1922Model::find(0x40), block({0xCA00, 0xCB00, 0xD000, 0xD100}))
            .correctTemperatures(values);
        compareValues(values, {20.0});
    }

    void appliedToTheLog_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<QByteArray>("calibration");
        QTest::addColumn<QVector<double>>("measured");
        QTest::addColumn<QVector<double>>("decoded");

        QTest::newRow("DS1923") << 0x20 << handWorked << QVector<double>{20.0, -10.0}
                                << QVector<double>{20.12006190100923, -10.12322050486819};
        // E: no correction at all, whatever the block holds.
        QTest::newRow("DS1922E not corrected")
            << 0x80 << handWorked << QVector<double>{20.0, 24.5} << QVector<double>{20.0, 24.5};
        // F: Tr2 D400h = 120, Tc2 D500h = 120.5, Tr3 F200h = 135, Tc3 F100h = 134.5 (offset +14),
        // Tr1 = 130: A = -0.0133…, B = 3.333…, C = -207.5; only samples above 130 °C change.
        QTest::newRow("DS1922F above 130 °C only")
            << 0xC0 << block({0xD400, 0xD500, 0xF200, 0xF100}) << QVector<double>{129.5, 130.0, 130.5, 135.0}
            << QVector<double>{129.5, 130.0, 130.07000000000005, 135.50000000000003};
    }

    void appliedToTheLog()
    {
        QFETCH(int, configuration);
        QFETCH(QByteArray, calibration);
        QFETCH(QVector<double>, measured);
        QFETCH(QVector<double>, decoded);

        Ds1922TestLine t{quint8(configuration)};
        t.chip->poke(0x240, calibration);
        const qint64 startMs = t.line.clock().nowMs();
        t.chip->setTemperatureSensor([=](qint64 ms) { return measured.value(int((ms - startMs) / 1000)); });
        t.startMission(0x01, 1); // temperature, 8 bits, every second
        t.advance(measured.size() - 1);
        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        compareValues(device->channel(0)->values, decoded);
    }
};

QTEST_GUILESS_MAIN(TestDs1922Calibration)
#include "tst_Ds1922Calibration.moc"
