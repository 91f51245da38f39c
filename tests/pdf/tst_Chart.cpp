#include <QtTest>

#include "PdfCheck.h"
#include "data/VTDDMMhhmm.h"
#include "data/VTDec.h"
#include "data/VT_Dat1.h"
#include "pdf/Chart.h"
#include "pdf/Document.h"

using DynamicPdf::Chart;

namespace {

class ChartDocument : public DynamicPdf::Document
{
public:
    QVector<double> values;
    qint64 xStep = 600;

protected:
    void buildPages() override
    {
        newPage(5940, 8410);
        Chart chart(*this, 300, 3000, 5640, 8110);
        chart.setRanges(0, 86400 * 3, 0, 300000);
        chart.drawAxes(VTDDMMhhmm(), MyPdf::VT_Dat1(), "Temperature [\xB0" "C]");
        chart.drawHorizontalLine(250000);
        chart.drawSeries(0, xStep, values, 10000);
    }
};

}

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void chooseSteps_data()
    {
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("timeSteps");
        QTest::addColumn<quint32>("major");
        QTest::addColumn<quint32>("minor");

        // 5328 units allow 51 ticks.
        QTest::newRow("just fits") << qint64(0) << qint64(100) << 5328 << false << 2u << 1u;
        QTest::newRow("minor divides major") << qint64(0) << qint64(1000) << 5328 << false
                                             << 20u << 10u;
        QTest::newRow("five has no even divisor but one")
            << qint64(0) << qint64(240) << 5328 << false << 5u << 1u;
        QTest::newRow("negative values") << qint64(-500000) << qint64(-100000) << 3000 << false
                                         << 20000u << 10000u;
        QTest::newRow("every step fits: the smallest") << qint64(0) << qint64(10) << 5328
                                                       << false << 1u << 1u;
        QTest::newRow("no step fits: the largest")
            << qint64(0) << qint64(1000000000000) << 5328 << false << 500000000u << 100000000u;
        QTest::newRow("a week of time") << qint64(0) << qint64(86400 * 7) << 5328 << true
                                        << 14400u << 7200u;
        QTest::newRow("an hour of time") << qint64(1000) << qint64(4600) << 5328 << true
                                         << 120u << 60u;
    }

    void chooseSteps()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(int, length);
        QFETCH(bool, timeSteps);
        QFETCH(quint32, major);
        QFETCH(quint32, minor);
        const QVector<quint32>& steps =
            timeSteps ? VTDDMMhhmm().steps() : VTDec(0, VTDec::MinusSign, 1).steps();
        const Chart::Steps chosen = Chart::chooseSteps(min, max, length, steps);
        QCOMPARE(chosen.major, major);
        QCOMPARE(chosen.minor, minor);
    }

    void tickCount()
    {
        QCOMPARE(Chart::tickCount(0, 100, 10), qint64(11));
        QCOMPARE(Chart::tickCount(-15, 15, 10), qint64(3));
        QCOMPARE(Chart::tickCount(1, 9, 10), qint64(0));
    }

    void drawnChartIsReadable()
    {
        QTemporaryDir dir;
        ChartDocument document;
        for (int i = 0; i < 433; ++i)
            document.values << 20.0 + (i % 50) / 10.0;
        const PdfCheck::Written written = PdfCheck::write(document, dir.filePath("chart.pdf"));
        const QString problems = PdfCheck::problems(written);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // Rotated labels come out a word per line.
        const QString text = PdfCheck::extractedText(written.path).simplified();
        QVERIFY2(text.contains(QStringLiteral("Temperature [°C]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("02.01 00:00")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("25.0")), qPrintable(text));

        // The curve starts at the left edge of the plot and ends at its right edge, and the
        // frame and grid are filled rectangles.
        QVERIFY(written.content.contains("306 -"));
        QVERIFY(written.content.contains(" re\n"));
        QVERIFY(written.content.contains("\nf\n"));
        QVERIFY(written.content.endsWith(" l\nS\n0 J 0 j\n"));
    }

    void repeatedPointsAreDrawnOnce()
    {
        QTemporaryDir dir;
        ChartDocument document;
        // 400 samples a second apart span about 8 units of a 3-day axis.
        document.values = QVector<double>(400, 22.0);
        document.xStep = 1;
        const PdfCheck::Written written = PdfCheck::write(document, dir.filePath("flat.pdf"));
        QVERIFY(PdfCheck::problems(written).isEmpty());
        const int segments = written.content.count(" l\n");
        QVERIFY2(segments >= 7 && segments <= 9, QByteArray::number(segments).constData());
    }
};

QTEST_GUILESS_MAIN(TestChart)
#include "tst_Chart.moc"
