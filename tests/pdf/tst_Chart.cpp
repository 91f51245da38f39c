/*
 * Tests the Chart helper in two ways. Its step and tick arithmetic is called directly, and its
 * drawing is checked by writing a one-page ChartDocument through PdfCheck and reading the
 * decompressed content. The content checks take coordinates straight from the operators. They rely
 * on the frame being the last black fill and on each text position being written as a full Tm
 * matrix. The hostile rows feed int64 limits, reversed and empty ranges and NaN to show that the
 * output size and every integer written stay bounded.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "PdfCheck.h"
#include "format/VTDDMMhhmm.h"
#include "format/VTDec.h"
#include "format/VT_Dat1.h"
#include "pdf/Chart.h"
#include "pdf/Document.h"

using DynamicPdf::Chart;

namespace {

// Draws one A4 page holding a single chart; each test sets the public fields below before writing.
class ChartDocument : public DynamicPdf::Document
{
public:
    QVector<double> values;
    qint64 xStep = 600;
    // Ordered xMin, xMax, yMin, yMax as setRanges takes them; x defaults to three days in seconds,
    // 259200.
    qint64 ranges[4] = {0, 86400 * 3, 0, 300000};

protected:
    void buildPages() override
    {
        newPage(5940, 8410);
        // The chart spans x 300 to 5640 and y 3000 to 8110; labelsStayOutsideThePlot treats 300
        // and 8110 as outer limits of the plot.
        Chart chart(*this, 300, 3000, 5640, 8110);
        chart.setRanges(ranges[0], ranges[1], ranges[2], ranges[3]);
        chart.drawAxes(VTDDMMhhmm(), MyPdf::VT_Dat1(),
                       "Temperature [\xB0"
                       "C]");
        chart.drawHorizontalLine(250000);
        // The series starts at xMin and advances xStep per value.
        chart.drawSeries(ranges[0], xStep, values, 10000);
    }
};

// The plot area's left and bottom edges, read from the frame: the last black fill, whose top and
// bottom bars come first.
struct PlotEdges
{
    int left;
    int bottom;
};

// Reads the two lines after the last black fill colour. The first number of the first bar plus 6
// gives the left edge. The second number of the next bar, negated and minus 6, gives the bottom,
// since y runs negative in the content. For example, a bar at y −8116 gives 8110. Missing lines
// give 0 through value().
PlotEdges plotEdges(const QByteArray& content)
{
    const QList<QByteArray> bars = content.mid(content.lastIndexOf("0.00 0.00 0.00 rg\n")).split('\n');
    return {bars.value(1).split(' ').value(0).toInt() + 6, -bars.value(2).split(' ').value(1).toInt() - 6};
}

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

} // namespace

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
        QTest::addColumn<qint64>("major");
        QTest::addColumn<qint64>("minor");

        // 5328 units allow 51 ticks.
        QTest::newRow("just fits") << qint64(0) << qint64(100) << 5328 << false << qint64(2) << qint64(1);
        // 1000 / 20 + 1 = 51 ticks, exactly the limit; the minor step 10 halves the major.
        QTest::newRow("minor divides major") << qint64(0) << qint64(1000) << 5328 << false << qint64(20) << qint64(10);
        // 240 / 5 + 1 = 49 ticks fit, and 1 is the only step that divides 5 evenly.
        QTest::newRow("five has no even divisor but one")
            << qint64(0) << qint64(240) << 5328 << false << qint64(5) << qint64(1);
        // A range of 400000 at step 20000 gives 21 ticks on the shorter 3000-unit axis.
        QTest::newRow("negative values") << qint64(-500000) << qint64(-100000) << 3000 << false << qint64(20000)
                                         << qint64(10000);
        // 0..10 at step 1 gives 11 ticks, so the smallest step is kept.
        QTest::newRow("every step fits: the smallest")
            << qint64(0) << qint64(10) << 5328 << false << qint64(1) << qint64(1);
        // 10^12 / (25 × 10^9) = 40 intervals, 41 ticks; the minor step is a fiftieth of the major.
        QTest::newRow("no step fits: a round multiple of the largest")
            << qint64(0) << qint64(1000000000000) << 5328 << false << qint64(25000000000) << qint64(500000000);
        // The major step is 86400 × 10^12 seconds, a whole number of days, and the minor step is
        // 1000 days.
        QTest::newRow("the widest range")
            << -Chart::valueLimit << Chart::valueLimit << 5328 << true << qint64(86400000000000000) << qint64(86400000);
        // The major step 2000 exceeds the range, so only the tick at 0 falls inside.
        QTest::newRow("a short axis still has a tick")
            << qint64(0) << qint64(1000) << 50 << false << qint64(2000) << qint64(1000);
        // 604800 / 14400 = 42 intervals, 43 ticks.
        QTest::newRow("a week of time") << qint64(0) << qint64(86400 * 7) << 5328 << true << qint64(14400)
                                        << qint64(7200);
        // 3600 s / 120 = 30 intervals, starting from a non-zero minimum.
        QTest::newRow("an hour of time") << qint64(1000) << qint64(4600) << 5328 << true << qint64(120) << qint64(60);
    }

    void chooseSteps()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(int, length);
        QFETCH(bool, timeSteps);
        QFETCH(qint64, major);
        QFETCH(qint64, minor);
        // Time rows take the time format's step list, and the others take the decimal format's.
        const QVector<quint32>& steps = timeSteps ? VTDDMMhhmm().steps() : VTDec(0, VTDec::MinusSign, 1).steps();
        const Chart::Steps chosen = Chart::chooseSteps(min, max, length, steps);
        QCOMPARE(chosen.major, major);
        QCOMPARE(chosen.minor, minor);
    }

    void tickCount()
    {
        // Counts the multiples of the step within the closed range: 0, 10 … 100 gives 11; −10, 0,
        // 10 gives 3; none lies in 1..9.
        QCOMPARE(Chart::tickCount(0, 100, 10), qint64(11));
        QCOMPARE(Chart::tickCount(-15, 15, 10), qint64(3));
        QCOMPARE(Chart::tickCount(1, 9, 10), qint64(0));
    }

    void drawnChartIsReadable()
    {
        QTemporaryDir dir;
        ChartDocument document;
        // Values cycle from 20.0 to 24.9; 433 samples at the default 600 s step end at 432 × 600 =
        // 259200, the right end of the x range.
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
        const QByteArray plotLeft = QByteArray::number(plotEdges(written.content).left);
        // A move or line with x at the plot's left edge and a negative y marks where the curve
        // starts.
        QVERIFY(written.content.contains("\n" + plotLeft + " -"));
        QVERIFY(written.content.contains(" re\n"));
        QVERIFY(written.content.contains("\nf\n"));
        // The content must end with the curve's last segment stroked, then 0 J 0 j restoring butt
        // caps and mitred joins.
        QVERIFY(written.content.endsWith(" l\nS\n0 J 0 j\n"));
    }

    // Whatever the ranges, a chart page stays small: the tick and label loops are bounded, and
    // every coordinate written stays near the page.
    void hostileRangesStayBounded_data()
    {
        QTest::addColumn<qint64>("xMin");
        QTest::addColumn<qint64>("xMax");
        QTest::addColumn<qint64>("yMin");
        QTest::addColumn<qint64>("yMax");
        QTest::addColumn<double>("value");
        QTest::newRow("widest x") << int64Min << int64Max << qint64(0) << qint64(1) << 0.0;
        QTest::newRow("widest y") << qint64(0) << qint64(60) << int64Min << int64Max << 1e300;
        QTest::newRow("everything widest") << int64Min << int64Max << int64Min << int64Max << -1e300;
        QTest::newRow("reversed") << int64Max << int64Min << qint64(5) << qint64(-5) << 0.0;
        QTest::newRow("one point") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("at the top") << int64Max - 1 << int64Max << int64Max - 1 << int64Max << 1e18;
        QTest::newRow("at the bottom") << int64Min << int64Min + 1 << int64Min << int64Min + 1 << -1e18;
        QTest::newRow("not a number") << qint64(0) << qint64(86400) << qint64(-10) << qint64(10) << std::nan("");
        QTest::newRow("16,000 years of minutes")
            << qint64(0) << qint64(65535) * 60 * 125440 << qint64(-400000) << qint64(850000) << 25.0;
    }

    void hostileRangesStayBounded()
    {
        QFETCH(qint64, xMin);
        QFETCH(qint64, xMax);
        QFETCH(qint64, yMin);
        QFETCH(qint64, yMax);
        QFETCH(double, value);
        QTemporaryDir dir;
        ChartDocument document;
        document.ranges[0] = xMin;
        document.ranges[1] = xMax;
        document.ranges[2] = yMin;
        document.ranges[3] = yMax;
        // A step of a quarter of int64's maximum takes the later points past int64 for the rows
        // that start near the top.
        document.xStep = int64Max / 4;
        document.values = {value, value, value};
        const PdfCheck::Written written = PdfCheck::write(document, dir.filePath("hostile.pdf"));
        const QString problems = PdfCheck::problems(written);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // The 64 KiB limit on decompressed content shows the tick and label loops stopped early.
        QVERIFY2(written.content.size() < 64 * 1024, QByteArray::number(written.content.size()).constData());
        // No coordinate far off the page.
        for (const QByteArray& word : written.content.split('\n').join(' ').split(' ')) {
            bool number = false;
            const qint64 coordinate = word.toLongLong(&number);
            // 100000 is over ten times the page size; decimals such as colour values don't parse
            // as integers and are not checked.
            QVERIFY2(!number || qAbs(coordinate) < 100000, word.constData());
        }
    }

    // Labels lie outside the plot area: left of its frame for values, below it for times.
    void labelsStayOutsideThePlot()
    {
        QTemporaryDir dir;
        ChartDocument document;
        // A flat series, so only the frame, grid and labels vary.
        document.values = QVector<double>(433, 21.0);
        const PdfCheck::Written written = PdfCheck::write(document, dir.filePath("labels.pdf"));
        QVERIFY(PdfCheck::problems(written).isEmpty());
        const QByteArray content = written.content;
        const PlotEdges plot = plotEdges(content);
        QVERIFY(plot.left > 300 && plot.bottom < 8110);
        // Text positions: "... x -y Tm" after each BT; horizontal labels end left of the plot,
        // rotated ones start below it.
        int labels = 0;
        // Each Tm line reads "a b c d x y Tm"; x is field 4, and y is field 5 negated because
        // content y runs negative.
        for (int at = content.indexOf(" Tm\n"); at >= 0; at = content.indexOf(" Tm\n", at + 1)) {
            const QList<QByteArray> fields
                = content.mid(content.lastIndexOf('\n', at) + 1, at - content.lastIndexOf('\n', at) - 1).split(' ');
            const int x = fields.value(4).toInt();
            const int y = -fields.value(5).toInt();
            // Rotated text begins its matrix with 0, like the quarter-turn matrices in the
            // document tests.
            const bool rotated = fields.value(0) == "0";
            // Horizontal labels must end left of the frame, and rotated ones must lie below it or
            // left of it.
            QVERIFY2(rotated ? (y > plot.bottom || x < plot.left) : x < plot.left,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(x).arg(y).arg(rotated)));
            ++labels;
        }
        // More than ten labels keeps the loop from passing trivially on a chart without text.
        QVERIFY(labels > 10);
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
        // Points that fall on the same unit are drawn once, leaving about 8 segments; the range 7
        // to 9 allows for rounding at either end.
        const int segments = written.content.count(" l\n");
        QVERIFY2(segments >= 7 && segments <= 9, QByteArray::number(segments).constData());
    }
};

QTEST_GUILESS_MAIN(TestChart)
#include "tst_Chart.moc"
