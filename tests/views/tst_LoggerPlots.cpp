// The graph, histogram and alarm table pages over a fake logger shaped per case, and the graph
// of a DS1923 read from the simulated line.
#include "DeviceListHelpers.h"
#include "SimLineFixture.h"
#include "app/MainForm.h"

#include "core/Formatting.h"
#include "data/TabletDevice_Data.h"
#include "tests/support/FakeLogger.h"
#include "views/AlarmTable.h"
#include "views/CurveForm.h"
#include "views/CurveReduction.h"
#include "views/HistogramForm.h"
#include "views/TableForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace {

// A FakeLogger that reports itself as a device; the update-button test relies on this override to
// tell a connected logger from a TabletDevice_Data snapshot of it.
struct LiveLogger : FakeLogger
{
    bool isDevice() const override { return true; }
};

// Callers dereference the result directly, so every form passed here must contain a QwtPlot.
QwtPlot* plotOf(QWidget& form)
{
    return form.findChild<QwtPlot*>();
}

// Reads the interval the form last set on the axis, whether by filling, zooming, scrolling or
// showing all.
QwtInterval axis(QWidget& form, int axisId)
{
    return plotOf(form)->axisInterval(axisId);
}

// The attached curve drawn with `colour` at `width`.
const QwtPlotCurve* curveOf(QWidget& form, const QColor& colour, int width)
{
    // Only curve items are searched, and the first one whose pen matches wins. The tests tell
    // curves apart this way: black at width 2 is the data, black at width 1 runs to the last
    // index, blue at width 2 carries the low threshold and red at width 2 the high one.
    for (const QwtPlotItem* item : plotOf(form)->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        if (curve->pen().color() == colour && curve->pen().width() == width)
            return curve;
    }
    // A null result is how the tests assert that a curve is absent.
    return nullptr;
}

const QwtPlotCurve* dataCurve(QWidget& form)
{
    return curveOf(form, Qt::black, 2);
}

// isHidden reports only an explicit hide, so this works on forms that were never shown; the button
// is looked up by object name and must exist.
bool updateButtonShown(QWidget& form, const char* name)
{
    return !form.findChild<QPushButton*>(QLatin1String(name))->isHidden();
}

// Expected date text for the sample `samplesAfter` intervals after the first. A negative count
// gives a time before the log, as the picker test uses for -1. The cast to qint64 keeps the
// multiplication from overflowing int.
QString start(const FakeLogger& logger, int samplesAfter)
{
    const QDateTime sample = logger.fields.firstSampleTime.addSecs(qint64(samplesAfter) * logger.fields.sampleInterval);
    return sample.toString(kDateTimeFormat);
}

} // namespace

// Each slot declares its logger before the forms, so the logger outlives every form that was given
// its address.
class tst_LoggerPlots : public QObject
{
    Q_OBJECT

private slots:
    // The sample index is the x coordinate, so two samples lie at x 0 and 1. The x axis then runs
    // 5 units before the first index and 6 past the last, from -5 to 7. The y axis spans 0 to 32,
    // which is the limits 2 and 30 widened by 2 on each side.
    void twoSamplesSpanZeroToOne()
    {
        FakeLogger logger;
        logger.channels[0].values = {20.0, 22.0};
        CurveForm form;
        form.setDevice(&logger);
        const QwtPlotCurve* zero = curveOf(form, Qt::black, 1);
        // The black width-1 curve ends at x 1, the last sample index.
        QCOMPARE(zero->sample(int(zero->dataSize()) - 1).x(), 1.0);
        QCOMPARE(dataCurve(form)->dataSize(), size_t(2));
        QCOMPARE(dataCurve(form)->sample(1), QPointF(1.0, 22.0));
        // Each limit curve keeps its threshold as y across the sample range.
        QCOMPARE(curveOf(form, QColor(0, 0, 255), 2)->sample(1), QPointF(1.0, 2.0));
        QCOMPARE(curveOf(form, QColor(255, 0, 0), 2)->sample(1), QPointF(1.0, 30.0));
        QCOMPARE(axis(form, QwtPlot::xBottom).minValue(), -5.0);
        QCOMPARE(axis(form, QwtPlot::xBottom).maxValue(), 7.0);
        // The thresholds 2 and 30 widen the y axis beyond the data.
        QCOMPARE(axis(form, QwtPlot::yLeft).minValue(), 0.0);
        QCOMPARE(axis(form, QwtPlot::yLeft).maxValue(), 32.0);
        // The limit fields show the plain formatted threshold followed by the unit.
        QCOMPARE(text(form, "ed_info_lim_l"), QStringLiteral("%1 °C").arg(formatPlain(2.0, ChannelKind::Temperature)));
        QCOMPARE(text(form, "ed_info_lim_h"), QStringLiteral("%1 °C").arg(formatPlain(30.0, ChannelKind::Temperature)));
    }

    // The picked x is truncated toward zero. -0.7 gives index 0, the first default sample of 23.5.
    // -1.2 gives index -1, which still gets a date but the value "---". 2.9 gives index 2, or
    // 31.0. At 3.0 the index lies past the three default samples, so the value is "---" again.
    void pickerTruncatesTowardZero()
    {
        FakeLogger logger;
        CurveForm form;
        form.setDevice(&logger);
        form.do_pickerClick(QPointF(-0.7, 5.0));
        QCOMPARE(text(form, "ed_info_get_dt"), start(logger, 0));
        QCOMPARE(text(form, "ed_info_get_val"),
                 QStringLiteral("%1 °C").arg(formatPlain(23.5, ChannelKind::Temperature)));
        form.do_pickerClick(QPointF(-1.2, 5.0));
        QCOMPARE(text(form, "ed_info_get_dt"), start(logger, -1));
        QCOMPARE(text(form, "ed_info_get_val"), QStringLiteral("--- °C"));
        form.do_pickerClick(QPointF(2.9, 5.0));
        QCOMPARE(text(form, "ed_info_get_val"),
                 QStringLiteral("%1 °C").arg(formatPlain(31.0, ChannelKind::Temperature)));
        form.do_pickerClick(QPointF(3.0, 5.0));
        QCOMPARE(text(form, "ed_info_get_val"), QStringLiteral("--- °C"));
    }

    // With no thresholds the limit fields stay empty and neither limit curve is attached. The y
    // axis is then taken from the data alone.
    void withoutThresholdsTheAxisFollowsTheData()
    {
        FakeLogger logger;
        logger.channels[0].hasThresholds = false;
        CurveForm form;
        form.setDevice(&logger);
        QVERIFY(text(form, "ed_info_lim_l").isEmpty());
        QVERIFY(text(form, "ed_info_lim_h").isEmpty());
        QVERIFY(!curveOf(form, QColor(0, 0, 255), 2));
        QVERIFY(!curveOf(form, QColor(255, 0, 0), 2));
        QCOMPARE(axis(form, QwtPlot::yLeft).minValue(), 21.5);
        QCOMPARE(axis(form, QwtPlot::yLeft).maxValue(), 33.0);
    }

    // The snapshot is built from the live logger before any form sees it. The live logger shows
    // the update button on all three forms, and the snapshot hides it.
    void updateButtonOnlyForALiveLogger()
    {
        LiveLogger live;
        TabletDevice_Data snapshot(&live);
        CurveForm curve;
        HistogramForm histogram;
        TableForm table;
        curve.setDevice(&live);
        histogram.setDevice(&live);
        table.setDevice(&live);
        QVERIFY(updateButtonShown(curve, "bt_view_update"));
        QVERIFY(updateButtonShown(histogram, "bt_update"));
        QVERIFY(updateButtonShown(table, "bt_update"));

        // The spy counts one emission per click. No slot is connected, so nothing is read again.
        QSignalSpy asked(&curve, &CurveForm::sg_updateDevice);
        QTest::mouseClick(curve.findChild<QPushButton*>("bt_view_update"), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);

        curve.setDevice(&snapshot);
        histogram.setDevice(&snapshot);
        table.setDevice(&snapshot);
        QVERIFY(!updateButtonShown(curve, "bt_view_update"));
        QVERIFY(!updateButtonShown(histogram, "bt_update"));
        QVERIFY(!updateButtonShown(table, "bt_update"));
        // The snapshot shows the same data as the logger.
        QCOMPARE(curve.findChild<QComboBox*>()->count(), 2);
        QCOMPARE(table.findChild<QTableWidget*>()->rowCount(), 1);

        // Passing null must clear the series list, the data curve and the limit fields, not just
        // leave the last logger drawn.
        curve.setDevice(nullptr);
        QCOMPARE(curve.findChild<QComboBox*>()->count(), 0);
        QVERIFY(!dataCurve(curve));
        QVERIFY(text(curve, "ed_info_lim_l").isEmpty());
    }

    // A missing channel still gets an entry in the series list, at index 2 after the two real
    // series. Selecting it must leave a data curve in place rather than fail.
    void nullChannelIsNamedAndSkipped()
    {
        FakeLogger logger;
        logger.missingChannels = 1;
        CurveForm form;
        form.setDevice(&logger);
        auto* series = form.findChild<QComboBox*>();
        QCOMPARE(series->itemText(2), QStringLiteral("Ошибочное поле 2"));
        series->setCurrentIndex(2);
        QCOMPARE(dataCurve(form)->sample(2), QPointF(2.0, 31.0));
    }

    // 1001 samples span indices 0 to 1000, so the axis runs from -5 to 1006, 1011 wide. Zooming in
    // trims a tenth of the width from each end (101.1), leaving 808.8. Zooming out multiplies the
    // width by 1.2, to 970.56.
    void zoomScrollAndShowAll()
    {
        FakeLogger logger;
        logger.logSamples(1001, true, false);
        CurveForm form;
        form.setDevice(&logger);
        QCOMPARE(axis(form, QwtPlot::xBottom), QwtInterval(-5.0, 1006.0));
        form.on_bt_view_in_clicked();
        QVERIFY(qFuzzyCompare(axis(form, QwtPlot::xBottom).minValue(), -5.0 + 101.1));
        QVERIFY(qFuzzyCompare(axis(form, QwtPlot::xBottom).maxValue(), 1006.0 - 101.1));
        form.on_bt_view_out_clicked();
        const QwtInterval out = axis(form, QwtPlot::xBottom);
        QVERIFY(qFuzzyCompare(out.width(), 808.8 * 1.2));
        // Scrolling to the end centres the last sample and keeps the width.
        form.on_sb_view_sliderMoved(CurveForm::kScrollRange);
        QVERIFY(qFuzzyCompare(axis(form, QwtPlot::xBottom).minValue() + out.width() / 2.0, 1000.0));
        QVERIFY(qFuzzyCompare(axis(form, QwtPlot::xBottom).width(), out.width()));
        // Show-all must return exactly to the filled range, whatever zoom came before.
        form.on_bt_view_all_clicked();
        QCOMPARE(axis(form, QwtPlot::xBottom), QwtInterval(-5.0, 1006.0));
    }

    // A long log is drawn from a few points per pixel column; the picker still reads the
    // exact sample, and the refresh timer leaves an unchanged view alone.
    void longLogIsReducedButPickedExactly()
    {
        FakeLogger logger;
        // 125440 samples, far more than the canvas has pixel columns.
        logger.logSamples(125440, true, false);
        CurveForm form;
        form.setDevice(&logger);
        // The form must be shown at a real size, because the reduction depends on the canvas's
        // pixel width.
        form.resize(800, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int width = plotOf(form)->canvas()->width();
        // Each pixel column keeps at most four points, plus a small fixed allowance.
        QVERIFY(dataCurve(form)->dataSize() <= size_t(4 * width + 8));
        // 77777.9 truncates to index 77777. The value shown must come from the raw samples, not
        // from a reduced point.
        form.do_pickerClick(QPointF(77777.9, 0.0));
        QCOMPARE(text(form, "ed_info_get_val"),
                 QStringLiteral("%1 °C").arg(formatPlain(logger.channels[0].values[77777], ChannelKind::Temperature)));

        // Each wait exceeds one refresh period. An unchanged view must keep the same series
        // object, so the data pointer is compared.
        QTest::qWait(1100);
        const QwtSeriesData<QPointF>* settled = dataCurve(form)->data();
        QTest::qWait(1100);
        QCOMPARE(dataCurve(form)->data(), settled);

        // A wider canvas needs a new reduction. QTRY_VERIFY polls until the timer rebuilds the
        // series.
        form.resize(1200, 500);
        QTRY_VERIFY(dataCurve(form)->data() != settled);
    }

    // After zooming and scrolling the curve still runs to the canvas's right edge while samples
    // lie beyond it (the limit lines always did).
    void curveReachesTheEdgeAfterZoomAndScroll()
    {
        FakeLogger logger;
        // 2048 samples. Ten zoom-ins keep 0.8 of the width each time, about 0.107 of the whole, or
        // roughly 220 indices.
        logger.logSamples(2048, true, false);
        CurveForm form;
        form.resize(720, 420);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setDevice(&logger);
        for (int i = 0; i < 10; ++i)
            form.on_bt_view_in_clicked();
        // Slider positions in mixed order, so each scroll starts from a different window.
        for (int position : {1024, 300, 0, 900, 1500, 1800}) {
            form.on_sb_view_sliderMoved(position);
            // Lets the form apply the scroll and repaint before the canvas is grabbed.
            QCoreApplication::processEvents();
            QWidget* canvas = plotOf(form)->canvas();
            const QImage image = canvas->grab().toImage();
            // Two pixel rows are left off at the top and bottom of the canvas.
            const QRect inside = canvas->contentsRect().adjusted(0, 2, 0, -2);
            // True if any pixel in column x is pure black, the colour of the data curve.
            auto curveAt = [&](int x) {
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    if (image.pixelColor(x, y) == Qt::black)
                        return true;
                }
                return false;
            };
            const QwtInterval shown = axis(form, QwtPlot::xBottom);
            // The window must end before the last sample, so that samples lie beyond the right
            // edge being checked.
            QVERIFY(shown.maxValue() < 2047.0);
            QVERIFY2(curveAt(inside.right() - 1), qPrintable(QStringLiteral("scrolled to %1").arg(position)));
            // The left edge is checked only when the window starts after index 0, since only then
            // are there samples to its left.
            if (shown.minValue() > 0.0)
                QVERIFY2(curveAt(inside.left() + 1), qPrintable(QStringLiteral("scrolled to %1").arg(position)));
        }
    }

    // At the main window's minimum size the graph asks for fewer date labels, so neighbouring
    // labels never overlap; a wide window still gets several.
    void dateLabelsFitTheWidth()
    {
        SimLineFixture sim(R"({ "loggers": [ { "model": "DS1921G", "serial": "000000A1B2C3",
            "mission": { "started": -138000, "rate": 2, "low": 2.0, "high": 6.5 } } ] })");
        auto* device = new DeviceForm;
        MainForm window(device, nullptr, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Selects the only logger and opens its graph page inside the main window.
        clickRow(*device, 0);
        window.on_a_device_curve_triggered();
        QwtPlot* plot = plotOf(*device->findChild<CurveForm*>());
        for (int width : {1, 1600}) {
            // A width of 1 is clamped to the window's minimum size hint. QTRY_COMPARE waits until
            // the resize has taken effect.
            window.resize(width, 1);
            QTRY_COMPARE(window.width(), std::max(width, window.minimumSizeHint().width()));
            // Flushes pending layout requests so that the plot has recomputed its ticks for the
            // new width before they are read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            const QList<double> ticks = plot->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
            const QwtScaleMap map = plot->canvasMap(QwtPlot::xBottom);
            const QwtScaleDraw* draw = plot->axisScaleDraw(QwtPlot::xBottom);
            const QFont font = plot->axisWidget(QwtPlot::xBottom)->font();
            // Labels are centred on their ticks, so two neighbours stay apart only if the distance
            // between the ticks exceeds half the sum of their widths. For example, labels 80 and
            // 90 px wide need more than 85 px between them.
            for (int i = 1; i < ticks.size(); ++i) {
                const double room = map.transform(ticks.at(i)) - map.transform(ticks.at(i - 1));
                const double needed
                    = (draw->labelSize(font, ticks.at(i)).width() + draw->labelSize(font, ticks.at(i - 1)).width())
                    / 2.0;
                QVERIFY2(room > needed, qPrintable(QStringLiteral("window %1 px wide").arg(window.width())));
            }
            // The minimum width needs at least 2 labels; 1600 px needs at least 4.
            QVERIFY(ticks.size() >= (width > 1 ? 4 : 2));
        }
    }

    // A value picked on one series or logger is not left beside another one's curve.
    void pickerClearedWhenSeriesOrLoggerChanges()
    {
        FakeLogger first;
        // The two loggers differ. Only the first has a second series, and its values are shown in
        // percent.
        first.logSamples(10, true, true);
        FakeLogger second;
        second.logSamples(20, true, false);
        CurveForm form;
        form.setDevice(&first);
        form.do_pickerClick(QPointF(3.0, 0.0));
        QVERIFY(!text(form, "ed_info_get_val").isEmpty());
        // Switching the series must clear both picker fields.
        form.findChild<QComboBox*>()->setCurrentIndex(1);
        QVERIFY(text(form, "ed_info_get_dt").isEmpty());
        QVERIFY(text(form, "ed_info_get_val").isEmpty());
        form.do_pickerClick(QPointF(3.0, 0.0));
        QVERIFY(text(form, "ed_info_get_val").endsWith(QLatin1String(" %")));
        // Giving the form another logger clears them as well.
        form.setDevice(&second);
        QVERIFY(text(form, "ed_info_get_dt").isEmpty());
        QVERIFY(text(form, "ed_info_get_val").isEmpty());
    }

    // The test values are sine values scaled by i % 97, so neighbouring columns have varied
    // extremes.
    void reductionKeepsEveryColumnsExtremes()
    {
        QVector<double> values;
        for (int i = 0; i < 10000; ++i)
            values << std::sin(i * 0.37) * (i % 97);
        const int columns = 100;
        // 100.5 to 9000.5 over 100 columns makes each column 89 indices wide.
        const QPolygonF points = reduceToPixelColumns(values, 100.5, 9000.5, columns);
        QVERIFY(points.size() <= 4 * columns + 8);
        // The first and last points are the samples just outside the range, 100 below 100.5 and
        // 9001 above 9000.5, so the curve reaches both edges.
        QCOMPARE(points.first().x(), 100.0);
        QCOMPARE(points.last().x(), 9001.0);
        QVERIFY(std::is_sorted(points.cbegin(), points.cend(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
        // Every point is an original sample: its y equals the value at its integer x.
        for (const QPointF& point : points)
            QCOMPARE(point.y(), values.at(int(point.x())));
        for (int column = 0; column < columns; ++column) {
            // Column 0 covers indices ceil(100.5) = 101 through ceil(189.5) - 1 = 189. Its lowest
            // and highest values must both appear among the points within those indices.
            const double from = 100.5 + column * 89.0;
            const int first = int(std::ceil(from));
            const int last = int(std::ceil(from + 89.0)) - 1;
            const double lowest = *std::min_element(values.cbegin() + first, values.cbegin() + last + 1);
            const double highest = *std::max_element(values.cbegin() + first, values.cbegin() + last + 1);
            QVERIFY(std::any_of(points.cbegin(), points.cend(),
                                [&](const QPointF& p) { return p.y() == lowest && p.x() >= first && p.x() <= last; }));
            QVERIFY(std::any_of(points.cbegin(), points.cend(),
                                [&](const QPointF& p) { return p.y() == highest && p.x() >= first && p.x() <= last; }));
        }
        // A range wholly past the 10000 values yields nothing, and so does an empty range.
        QCOMPARE(reduceToPixelColumns(values, 20000.0, 20100.0, columns).size(), 0);
        QCOMPARE(reduceToPixelColumns(values, 5.0, 5.0, columns).size(), 0);
        // A range starting before index 0 is clipped. Here 12 points come back, matching every
        // index from 0 to 11, the last being one past 10.5.
        QCOMPARE(reduceToPixelColumns(values, -3.5, 10.5, columns).size(), 12);
    }

    void histogramBarsAxisAndPicker()
    {
        FakeLogger logger;
        // Three counts: 4 for the first bin, none for the second and 7 for the third.
        logger.fields.histogram = {4, 0, 7};
        logger.fields.histogramBins = {{0.0, 2.0}, {2.0, 4.0}, {4.0, 6.0}};
        HistogramForm form;
        form.setDevice(&logger);
        const auto* bars
            = static_cast<const QwtPlotHistogram*>(plotOf(form)->itemList(QwtPlotItem::Rtti_PlotHistogram).value(0));
        QVERIFY(bars);
        // Bars are laid out by bin index: bar 2 spans 1.5 to 2.5, whatever the bin's own
        // temperature range.
        QCOMPARE(bars->sample(2).interval, QwtInterval(1.5, 2.5));
        QCOMPARE(bars->sample(2).value, 7.0);
        QCOMPARE(axis(form, QwtPlot::xBottom), QwtInterval(-1.55, 3.5));
        QCOMPARE(axis(form, QwtPlot::yLeft), QwtInterval(0.0, 17.0));
        // The axis label at a bin index gives that bin's range on two lines.
        QCOMPARE(plotOf(form)->axisScaleDraw(QwtPlot::xBottom)->label(2.0).text(),
                 QStringLiteral("от %1\nдо %2")
                     .arg(formatValue(4.0, ChannelKind::Temperature), formatValue(6.0, ChannelKind::Temperature)));

        const QString range2
            = QStringLiteral("от %1 до %2 °C")
                  .arg(formatValue(4.0, ChannelKind::Temperature), formatValue(6.0, ChannelKind::Temperature));
        // Each pick gives the expected range and value text. -0.6 lands in bin 0 although it lies
        // left of bar 0's edge at -0.5. -1.6 and 3.6 land in no bin, which clears the range and
        // shows "---".
        const struct
        {
            double x;
            QString range;
            QString value;
        } picks[] = {
            {2.49, range2, "7"},
            {-0.6,
             QStringLiteral("от %1 до %2 °C")
                 .arg(formatValue(0.0, ChannelKind::Temperature), formatValue(2.0, ChannelKind::Temperature)),
             "4"},
            {-1.6, QString(), "---"},
            {3.6, QString(), "---"},
        };
        for (const auto& pick : picks) {
            form.do_pickerClick(QPointF(pick.x, 1.0));
            QCOMPARE(text(form, "ed_info_range"), pick.range);
            QCOMPARE(text(form, "ed_info_value"), pick.value);
        }

        // Each fill moves the left end of the axis between the two limits.
        form.setDevice(&logger);
        // Refilling from the same logger alternates the left end: the first fill gave -1.55, the
        // second gives -1.5 and the third -1.55 again.
        QCOMPARE(axis(form, QwtPlot::xBottom).minValue(), -1.5);
        form.setDevice(&logger);
        QCOMPARE(axis(form, QwtPlot::xBottom).minValue(), -1.55);
    }

    void histogramWithoutBinsOrCounts()
    {
        FakeLogger logger;
        // Empty counts and bins, while the histogram is still reported as present.
        logger.fields.histogram = {};
        logger.fields.histogramBins = {};
        HistogramForm form;
        form.setDevice(&logger);
        // Without bars the x axis ends at 0.5 and the y axis falls back to 0 to 10.
        QCOMPARE(axis(form, QwtPlot::xBottom).maxValue(), 0.5);
        QCOMPARE(axis(form, QwtPlot::yLeft), QwtInterval(0.0, 10.0));
        QVERIFY(plotOf(form)->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
        // With no bins a pick leaves the value empty instead of showing "---".
        form.do_pickerClick(QPointF(0.0, 1.0));
        QVERIFY(text(form, "ed_info_value").isEmpty());

        // A logger without a histogram at all leaves the x axis ending at 1.0 instead.
        logger.fields.hasHistogram = false;
        form.setDevice(&logger);
        QCOMPARE(axis(form, QwtPlot::xBottom).maxValue(), 1.0);
    }

    void tableRowsAsTheLoggerListsThem()
    {
        FakeLogger logger;
        // A flat list: the first three entries become the header, and the rest fill rows of three,
        // the last one short.
        logger.fields.alarmStamps
            = QStringList{"Тип", "Начало", "Конец", "Нижний", "01.08", "02.08", "Верхний", "03.08"};
        TableForm form;
        form.setDevice(&logger);
        auto* table = form.findChild<QTableWidget*>();
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Конец"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("02.08"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("03.08"));
        QCOMPARE(table->item(1, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        // The short second row leaves its third cell without an item.
        QVERIFY(!table->item(1, 2));

        // A two-entry list comes back as one row of two.
        QCOMPARE(alarmTableRows({"a", "b"}), QVector<QStringList>({{"a", "b"}}));
        // A logger without an alarm list empties the table to no rows and no columns.
        logger.fields.hasAlarmList = false;
        form.setDevice(&logger);
        QCOMPARE(table->columnCount(), 0);
        QCOMPARE(table->rowCount(), 0);
    }

    void ds1923ShowsBothSeries()
    {
        SimLineFixture sim(R"({ "loggers": [ { "model": "DS1923", "serial": "0000001923B2",
            "temperature": { "mean": 22.0, "swing": 2.0, "periodHours": 24 },
            "humidity": { "mean": 45.0, "swing": 12.0, "periodHours": 12 },
            "mission": { "started": -36000, "rate": 5, "channels": "both", "low": 18.0, "high": 25.0,
                         "humidityLow": 35.0, "humidityHigh": 55.0 } } ] })");
        DeviceForm device;
        // The row is found by the name shown in the device list.
        clickRow(device, rowOf(device, QStringLiteral("KV-2")));
        QVERIFY(device.currentDevice());
        // A DS1923 gets neither a histogram nor an alarm table page.
        QVERIFY(!device.pageAvailable(DeviceForm::PageHistogram));
        QVERIFY(!device.pageAvailable(DeviceForm::PageTable));
        device.showPage(DeviceForm::PageCurve);
        auto* form = device.findChild<CurveForm*>();
        // The page must be visible whenever the device form itself is shown.
        QVERIFY(form->isVisible() || !device.isVisible());
        auto* series = form->findChild<QComboBox*>();
        QCOMPARE(series->count(), 2);
        // A logger read from the line counts as live, so the update button is shown.
        QVERIFY(updateButtonShown(*form, "bt_view_update"));
        QCOMPARE(text(*form, "ed_info_lim_l"),
                 QStringLiteral("%1 °C").arg(formatPlain(18.0, ChannelKind::Temperature)));
        form->do_pickerClick(QPointF(0.0, 0.0));
        QVERIFY(text(*form, "ed_info_get_val").endsWith(QStringLiteral(" °C")));

        series->setCurrentIndex(1);
        // The logger keeps no alarm thresholds for its humidity series.
        QVERIFY(text(*form, "ed_info_lim_l").isEmpty());
        QVERIFY(text(*form, "ed_info_lim_h").isEmpty());
        QVERIFY(!curveOf(*form, QColor(0, 0, 255), 2));
        form->do_pickerClick(QPointF(0.0, 0.0));
        QVERIFY(text(*form, "ed_info_get_val").endsWith(QLatin1String(" %")));
        // Every humidity sample is drawn, one curve point per value.
        const auto& humidity = device.currentDevice()->channel(1)->values;
        QCOMPARE(dataCurve(*form)->dataSize(), size_t(humidity.size()));

        // The update button reads the logger again and the page shows it anew.
        TabletDevice* logger = device.currentDevice();
        QTest::mouseClick(form->findChild<QPushButton*>("bt_view_update"), Qt::LeftButton);
        QCOMPARE(device.currentDevice(), logger);
        QVERIFY(logger->isMemoryComplete());
        QCOMPARE(device.page(), int(DeviceForm::PageCurve));
        QCOMPARE(series->count(), 2);
        QCOMPARE(series->currentIndex(), 0);
    }

    // The DS1921G, unlike the DS1923, offers histogram and alarm table pages.
    void ds1921HasHistogramAndTablePages()
    {
        SimLineFixture sim(R"({ "loggers": [ { "model": "DS1921G", "serial": "000000A1B2C3",
            "temperature": { "mean": 4.0, "swing": 3.0, "periodHours": 12 },
            "mission": { "started": -86400, "rate": 10, "low": 2.0, "high": 6.5 } } ] })");
        DeviceForm device;
        // Selecting the row must announce the new current device exactly once.
        QSignalSpy changed(&device, &DeviceView::sg_currentDeviceChanged);
        clickRow(device, 0);
        QCOMPARE(changed.count(), 1);
        QVERIFY(device.pageAvailable(DeviceForm::PageHistogram));
        QVERIFY(device.pageAvailable(DeviceForm::PageTable));
        device.showPage(DeviceForm::PageHistogram);
        auto* histogram = device.findChild<HistogramForm*>();
        QVERIFY(!plotOf(*histogram)->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
        device.showPage(DeviceForm::PageTable);
        auto* table = device.findChild<TableForm*>()->findChild<QTableWidget*>();
        QCOMPARE(table->columnCount(), 3);
        QVERIFY(table->rowCount() > 0);
        // The page left behind lets go of the logger.
        QVERIFY(plotOf(*histogram)->itemList(QwtPlotItem::Rtti_PlotHistogram).isEmpty());
    }
};

QTEST_MAIN(tst_LoggerPlots)
#include "tst_LoggerPlots.moc"
