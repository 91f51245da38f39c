#include "pdf/Chart.h"

#include <algorithm>
#include <cmath>

#include "data/VTFormatter.h"
#include "pdf/Document.h"

namespace DynamicPdf {

namespace {

constexpr int frameWidth = 6;
constexpr int labelSize = 70;
constexpr int gridWidth = 4;
constexpr int majorTickLength = 80;
constexpr int minorTickLength = 40;
// Minor ticks closer than this are left out.
constexpr int minorTickSpacing = 20;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

// The first and the last multiple of a step within a range, in steps.
struct Multiples
{
    qint64 first;
    qint64 last;
};

Multiples multiplesOf(quint32 step, qint64 min, qint64 max)
{
    return {ceilDiv(min, step), floorDiv(max, step)};
}

}

Chart::Chart(Document& document, int left, int top, int right, int bottom)
    : document(document), frameLeft(left), frameTop(top), frameRight(right), frameBottom(bottom),
      plotLeft(left + frameWidth), plotTop(top + frameWidth), plotRight(right - frameWidth),
      plotBottom(bottom - frameWidth)
{
}

void Chart::setRanges(qint64 xMin, qint64 xMax, qint64 yMin, qint64 yMax)
{
    const auto widened = [](qint64 min, qint64 max) {
        const qint64 margin = qMax<qint64>((max - min) / 32, 1);
        return Range{min - margin, max + margin};
    };
    xRange = widened(qMin(xMin, xMax), qMax(xMin, xMax));
    yRange = widened(qMin(yMin, yMax), qMax(yMin, yMax));
}

qint64 Chart::tickCount(qint64 min, qint64 max, quint32 step)
{
    const Multiples ticks = multiplesOf(step, min, max);
    return ticks.last - ticks.first + 1;
}

Chart::Steps Chart::chooseSteps(qint64 min, qint64 max, int length,
                                const QVector<quint32>& steps)
{
    if (steps.isEmpty())
        return {1, 1};
    const qint64 allowed = length / 100 - 2;
    int major = 0;
    if (tickCount(min, max, steps.last()) > allowed) {
        // Even the largest step is too dense: take it anyway rather than a denser one.
        major = steps.size() - 1;
    } else {
        for (int i = steps.size() - 1; i > 0; --i) {
            if (tickCount(min, max, steps.at(i - 1)) > allowed) {
                major = i;
                break;
            }
        }
    }
    quint32 minor = 1;
    for (int i = major - 1; i >= 0; --i) {
        if (steps.at(major) % steps.at(i) == 0) {
            minor = steps.at(i);
            break;
        }
    }
    return {steps.at(major), minor};
}

int Chart::pageX(double x) const
{
    return int(std::lround(plotLeft + (x - xRange.min) * (plotRight - plotLeft)
                                          / double(xRange.max - xRange.min)));
}

int Chart::pageY(double y) const
{
    return int(std::lround(plotBottom - (y - yRange.min) * (plotBottom - plotTop)
                                            / double(yRange.max - yRange.min)));
}

void Chart::fillRect(int left, int top, int width, int height)
{
    document << left << ' ' << -(top + height) << ' ' << width << ' ' << height << " re\n";
}

void Chart::setFillGrey(int percent)
{
    const QByteArray level = Document::VTColor().text(percent);
    document << level << ' ' << level << ' ' << level << " rg\n";
}

void Chart::drawAxes(const VTFormatter& xLabels, const VTFormatter& yLabels,
                     const QByteArray& yCaption)
{
    const Steps xSteps =
        chooseSteps(xRange.min, xRange.max, plotRight - plotLeft, xLabels.steps());
    const Steps ySteps =
        chooseSteps(yRange.min, yRange.max, plotBottom - plotTop, yLabels.steps());

    const int savedSize = document.fontSize();
    const int savedRotation = document.rotation();
    const bool savedBold = document.isBold();
    document.setFontSize(labelSize);
    document.setBold(false);

    // The caption reads upward along the left edge, ending near the top.
    document.setRotation(3);
    const int captionX = plotLeft + 20 + labelSize;
    document.beginText(captionX,
                       plotTop + 30 + document.textWidth(yCaption) - labelSize);
    document.showText(yCaption);
    document.endText();

    drawYTicks(ySteps, yLabels, captionX + 40, drawXTicks(xSteps, xLabels));

    setFillGrey(0);
    fillRect(frameLeft, frameTop, frameRight - frameLeft, frameWidth);
    fillRect(frameLeft, plotBottom, frameRight - frameLeft, frameWidth);
    fillRect(frameLeft, plotTop, frameWidth, plotBottom - plotTop);
    fillRect(plotRight, plotTop, frameWidth, plotBottom - plotTop);
    document << "f\n";

    document.setFontSize(savedSize);
    document.setRotation(savedRotation);
    document.setBold(savedBold);
}

int Chart::pagePosition(Axis axis, double value) const
{
    return axis == Axis::X ? pageX(value) : pageY(value);
}

void Chart::fillMark(Axis axis, int at, int thickness, int length)
{
    if (axis == Axis::X)
        fillRect(at - thickness / 2, plotBottom - length, thickness, length);
    else
        fillRect(plotLeft, at - thickness / 2, length, thickness);
}

void Chart::drawTickMarks(Axis axis, const Steps& steps)
{
    const Range& range = axis == Axis::X ? xRange : yRange;
    const int along = axis == Axis::X ? plotRight - plotLeft : plotBottom - plotTop;
    const int across = axis == Axis::X ? plotBottom - plotTop : plotRight - plotLeft;
    const Multiples major = multiplesOf(steps.major, range.min, range.max);
    const Multiples minor = multiplesOf(steps.minor, range.min, range.max);
    const auto fillMarks = [&](const Multiples& ticks, quint32 step, int thickness, int length) {
        for (qint64 tick = ticks.first; tick <= ticks.last; ++tick)
            fillMark(axis, pagePosition(axis, double(tick * step)), thickness, length);
        document << "f\n";
    };

    setFillGrey(80);
    fillMarks(major, steps.major, gridWidth, across);
    if (along / qMax<qint64>(minor.last - minor.first, 1) >= minorTickSpacing) {
        setFillGrey(50);
        fillMarks(minor, steps.minor, gridWidth, minorTickLength);
    }
    setFillGrey(0);
    fillMarks(major, steps.major, frameWidth, majorTickLength);
}

QVector<Chart::Box> Chart::drawXTicks(const Steps& steps, const VTFormatter& labels)
{
    drawTickMarks(Axis::X, steps);

    // Labels read upward from the bottom edge, just right of their grid line.
    const Multiples ticks = multiplesOf(steps.major, xRange.min, xRange.max);
    QVector<Box> boxes;
    const int labelBottom = plotBottom - majorTickLength - 20;
    document.setRotation(3);
    for (qint64 tick = ticks.first; tick <= ticks.last; ++tick) {
        const int x = pageX(double(tick * steps.major)) + 10 + labelSize;
        const QByteArray label = labels.text(qint32(tick * steps.major));
        document.beginText(x, labelBottom - labelSize);
        document.showText(label);
        document.endText();
        boxes.append({x - labelSize, labelBottom - document.textWidth(label), x + labelSize / 4,
                      labelBottom});
    }
    document.setRotation(0);
    return boxes;
}

void Chart::drawYTicks(const Steps& steps, const VTFormatter& labels, int labelLeft,
                       const QVector<Box>& taken)
{
    drawTickMarks(Axis::Y, steps);

    // Labels sit just above their grid line.
    const Multiples ticks = multiplesOf(steps.major, yRange.min, yRange.max);
    for (qint64 tick = ticks.first; tick <= ticks.last; ++tick) {
        const int y = pageY(double(tick * steps.major)) - 10 - labelSize;
        const QByteArray label = labels.text(qint32(tick * steps.major));
        const Box box{labelLeft, y, labelLeft + document.textWidth(label), y + labelSize};
        if (std::any_of(taken.begin(), taken.end(),
                        [&box](const Box& other) { return box.intersects(other); }))
            continue;
        document.beginText(labelLeft, y);
        document.showText(label);
        document.endText();
    }
}

void Chart::drawSeries(qint64 x0, qint64 xStep, const QVector<double>& values, double yScale)
{
    if (values.isEmpty())
        return;
    int lastX = pageX(double(x0));
    int lastY = pageY(values.first() * yScale);
    // Round caps and joins; a single point then shows as a dot.
    document << "1 J 1 j\n" << lastX << ' ' << -lastY << " m\n";
    bool drawn = false;
    for (int k = 1; k < values.size(); ++k) {
        const int x = pageX(double(x0 + k * xStep));
        const int y = pageY(values.at(k) * yScale);
        // Points that fall on the same page unit add nothing to the line.
        if (x == lastX && y == lastY)
            continue;
        document << x << ' ' << -y << " l\n";
        lastX = x;
        lastY = y;
        drawn = true;
    }
    if (!drawn)
        document << lastX << ' ' << -lastY << " l\n";
    document << "S\n0 J 0 j\n";
}

void Chart::drawHorizontalLine(double y)
{
    const int pageYOfLine = pageY(y);
    document << plotLeft << ' ' << -pageYOfLine << " m " << plotRight << ' ' << -pageYOfLine
             << " l S\n";
}

}
