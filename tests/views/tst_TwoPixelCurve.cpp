// The graph's two-pass curve against Qwt's own curve with a two-pixel pen: the same pixels to
// within one, but for the tips of sharp spikes that the pen's joins cut off.
#include "views/TwoPixelCurve.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 300;

QImage render(QwtPlotCurve& curve, double xFrom, double xTo)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QwtScaleMap xMap;
    xMap.setPaintInterval(0, kWidth);
    xMap.setScaleInterval(xFrom, xTo);
    QwtScaleMap yMap;
    yMap.setPaintInterval(kHeight, 0);
    yMap.setScaleInterval(-2.0, 2.0);
    QPainter painter(&image);
    curve.draw(&painter, xMap, yMap, QRectF(0, 0, kWidth, kHeight));
    return image;
}

bool inked(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// Inked pixels of `a` with no inked pixel of `b` within `reach` pixels.
int strays(const QImage& a, const QImage& b, int reach)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = inked(b, x + dx, y + dy);
            count += near ? 0 : 1;
        }
    }
    return count;
}

int inkedCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += inked(image, x, y) ? 1 : 0;
    return count;
}

} // namespace

class TestTwoPixelCurve : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatTheWidePenDraws_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("noise");
        QTest::addColumn<double>("xFrom");
        QTest::addColumn<double>("xTo");
        QTest::newRow("slow sine, whole") << 300 << 0.0 << 0.0 << 299.0;
        QTest::newRow("noisy, four points a column") << 2400 << 0.4 << 0.0 << 2399.0;
        QTest::newRow("zoomed in, ends beyond the canvas") << 2400 << 0.4 << 1000.5 << 1010.5;
    }

    void drawsWhatTheWidePenDraws()
    {
        QFETCH(int, count);
        QFETCH(double, noise);
        QFETCH(double, xFrom);
        QFETCH(double, xTo);
        QVector<QPointF> samples;
        for (int i = 0; i < count; ++i)
            samples.append(QPointF(i, 1.5 * std::sin(i * 0.01) + noise * std::sin(i * 12.9898)));

        QwtPlotCurve wide;
        wide.setPen(QPen(Qt::black, 2));
        wide.setSamples(samples);
        TwoPixelCurve twoPass(Qt::black);
        twoPass.setSamples(samples);
        const QImage expected = render(wide, xFrom, xTo);
        const QImage drawn = render(twoPass, xFrom, xTo);

        QVERIFY(inkedCount(expected) > kWidth);
        // As much ink as the pen: a one-pixel line alone would pass the nearness checks below.
        QVERIFY2(std::abs(inkedCount(drawn) - inkedCount(expected)) * 20 <= inkedCount(expected),
                 qPrintable(QStringLiteral("%1 against %2").arg(inkedCount(drawn)).arg(inkedCount(expected))));
        QCOMPARE(strays(expected, drawn, 1), 0);
        QCOMPARE(strays(drawn, expected, 2), 0);
        // Beyond one pixel only at spike tips: a few pixels in a thousand.
        QVERIFY2(strays(drawn, expected, 1) * 200 <= inkedCount(drawn),
                 qPrintable(QString::number(strays(drawn, expected, 1))));
    }
};

QTEST_MAIN(TestTwoPixelCurve)
#include "tst_TwoPixelCurve.moc"
