// Time the graph page takes to draw a long log: a full redraw, a zoom step and a scroll step,
// each followed by painting the plot at once, for three series lengths up to a full DS1925 log.
// Times are the painting thread's CPU time (steadier than wall time on a busy machine), median
// of several runs. With --whole the same steps are timed on a plain Qwt curve holding every
// sample, the way Qwt alone draws such a series, for comparison.

#include "tests/support/FakeLogger.h"
#include "views/CurveForm.h"

#include <QApplication>
#include <QVector>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

constexpr int kRuns = 15;
constexpr int kSizes[] = {2048, 8192, 125440};

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Median time of `step` followed by an immediate paint of `plot`.
double medianMs(QwtPlot* plot, const std::function<void(int run)>& step)
{
    QVector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QApplication::processEvents();
        const double start = threadMs();
        step(run);
        plot->repaint();
        times.append(threadMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.at(kRuns / 2);
}

// The three steps as the graph page takes them.
struct Steps
{
    std::function<void()> zoomIn;
    std::function<void()> zoomOut;
    std::function<void(int position)> scroll;
};

void measure(int size, QwtPlot* plot, const Steps& steps)
{
    const double redraw = medianMs(plot, [&](int) { plot->replot(); });
    const double zoom = medianMs(plot, [&](int run) { run % 2 ? steps.zoomOut() : steps.zoomIn(); });
    const double scroll = medianMs(plot, [&](int run) { steps.scroll(run % 2 ? 900 : 1100); });
    std::printf("%d samples: redraw %.1f ms, zoom %.1f ms, scroll %.1f ms\n", size, redraw, zoom, scroll);
    std::fflush(stdout);
}

void benchCurveForm(FakeLogger& logger, int size)
{
    CurveForm form;
    form.setDevice(&logger);
    form.resize(1000, 600);
    form.show();
    QApplication::processEvents();
    measure(size, form.findChild<QwtPlot*>(),
            {[&] { form.on_bt_view_in_clicked(); }, [&] { form.on_bt_view_out_clicked(); },
             [&](int position) { form.on_sb_view_sliderMoved(position); }});
}

void benchWholeCurve(const QVector<double>& values, int size)
{
    QwtPlot plot;
    plot.setCanvasBackground(Qt::white);
    auto* curve = new QwtPlotCurve;
    curve->setPen(QPen(Qt::black, 2));
    QVector<QPointF> points;
    for (int i = 0; i < values.size(); ++i)
        points.append(QPointF(i, values.at(i)));
    curve->setSamples(points);
    curve->attach(&plot);
    double from = -5.0;
    double to = size + 5.0;
    plot.setAxisScale(QwtPlot::xBottom, from, to);
    plot.resize(1000, 500);
    plot.show();
    QApplication::processEvents();
    auto zoom = [&](double factor) {
        const double d = factor * (to - from);
        from += d;
        to -= d;
        plot.setAxisScale(QwtPlot::xBottom, from, to);
        plot.replot();
    };
    measure(size, &plot,
            {[&] { zoom(0.1); }, [&] { zoom(-0.1); },
             [&](int position) {
                 const double half = (to - from) / 2.0;
                 const double centre = position / 2048.0 * (size - 1);
                 plot.setAxisScale(QwtPlot::xBottom, centre - half, centre + half);
                 plot.replot();
             }});
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
    for (int size : kSizes) {
        FakeLogger logger = FakeLogger::withoutLog();
        logger.logSamples(size, true, false);
        // Noise on the slow sine, so every pixel column holds a spread of values.
        QVector<double>& values = logger.channels[0].values;
        for (int i = 0; i < values.size(); ++i)
            values[i] += 0.3 * std::sin(i * 12.9898);
        if (whole)
            benchWholeCurve(values, size);
        else
            benchCurveForm(logger, size);
    }
    return 0;
}
