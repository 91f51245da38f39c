#include "pdf/Chart.h"

#include <cmath>

#include "format/VTFormatter.h"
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
// Between the frame, the labels and the caption.
constexpr int labelGap = 30;
// The room of the upward caption across the page: its font size and the descent of its glyphs.
constexpr int captionWidth = labelSize * 5 / 4;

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

Multiples multiplesOf(qint64 step, qint64 min, qint64 max)
{
    return {ceilDiv(min, step), floorDiv(max, step)};
}

// A page position, rounded and kept near the span it belongs to: a value far off the chart,
// or not a number, must not write an unbounded coordinate.
int pageCoordinate(double position, int low, int high)
{
    const double slack = high - low;
    if (!(position >= low - slack))
        return int(low - slack);
    if (position > high + slack)
        return int(high + slack);
    return int(std::lround(position));
}

} // namespace

Chart::Chart(Document& document, int left, int top, int right, int bottom)
    : m_document(document)
    , m_frameLeft(left)
    , m_frameTop(top)
    , m_frameRight(right)
    , m_frameBottom(bottom)
    , m_plotLeft(left + frameWidth)
    , m_plotTop(top + frameWidth)
    , m_plotRight(right - frameWidth)
    , m_plotBottom(bottom - frameWidth)
{ }

void Chart::setRanges(qint64 xMin, qint64 xMax, qint64 yMin, qint64 yMax)
{
    const auto widened = [](qint64 a, qint64 b) {
        const qint64 min = qBound(-valueLimit, qMin(a, b), valueLimit);
        const qint64 max = qBound(-valueLimit, qMax(a, b), valueLimit);
        const qint64 margin = qMax<qint64>((max - min) / 32, 1);
        return Range{min - margin, max + margin};
    };
    m_xRange = widened(xMin, xMax);
    m_yRange = widened(yMin, yMax);
}

qint64 Chart::tickCount(qint64 min, qint64 max, qint64 step)
{
    const Multiples ticks = multiplesOf(step, min, max);
    return ticks.last - ticks.first + 1;
}

Chart::Steps Chart::chooseSteps(qint64 min, qint64 max, int length, const QVector<quint32>& steps)
{
    if (steps.isEmpty())
        return {1, 1};
    const qint64 allowed = qMax(length / 100 - 2, 1);
    int major = 0;
    for (int i = steps.size() - 1; i > 0; --i) {
        if (tickCount(min, max, steps.at(i - 1)) > allowed) {
            major = i;
            break;
        }
    }
    qint64 minor = 1;
    for (int i = major - 1; i >= 0; --i) {
        if (steps.at(major) % steps.at(i) == 0) {
            minor = steps.at(i);
            break;
        }
    }
    const qint64 chosen = steps.at(major);
    if (tickCount(min, max, chosen) <= allowed)
        return {chosen, minor};
    // Even the largest step is too dense: take the smallest round multiple of it that is not,
    // so the tick count stays bounded whatever the range.
    for (qint64 decade = 1;; decade *= 10) {
        for (const qint64 factor : {1, 2, 5}) {
            const qint64 step = chosen * factor * decade;
            if (tickCount(min, max, step) <= allowed)
                return {step, chosen};
        }
    }
}

int Chart::pageX(double x) const
{
    return pageCoordinate(m_plotLeft
                              + (x - m_xRange.min) * (m_plotRight - m_plotLeft) / double(m_xRange.max - m_xRange.min),
                          m_plotLeft, m_plotRight);
}

int Chart::pageY(double y) const
{
    return pageCoordinate(m_plotBottom
                              - (y - m_yRange.min) * (m_plotBottom - m_plotTop) / double(m_yRange.max - m_yRange.min),
                          m_plotTop, m_plotBottom);
}

void Chart::fillRect(int left, int top, int width, int height)
{
    m_document << left << ' ' << -(top + height) << ' ' << width << ' ' << height << " re\n";
}

void Chart::setFillGrey(int percent)
{
    const QByteArray level = Document::VTColor().text(percent);
    m_document << level << ' ' << level << ' ' << level << " rg\n";
}

int Chart::widestLabel(const Range& range, const std::function<QByteArray(qint64)>& labels) const
{
    // Round ticks lie between the ends of the range, and their labels are no wider.
    return qMax(m_document.textWidth(labels(range.min)), m_document.textWidth(labels(range.max)));
}

void Chart::drawAxes(const VTFormatter& xLabels, const VTFormatter& yLabels, const QByteArray& yCaption,
                     const LabelText& yText)
{
    const int savedSize = m_document.fontSize();
    const int savedRotation = m_document.rotation();
    const bool savedBold = m_document.isBold();
    m_document.setFontSize(labelSize);
    m_document.setBold(false);

    // Left to right: the caption, the value labels, the plot; below the plot, the time labels.
    // The value step depends on the plot's height alone, and the value labels' width on it.
    const int captionLeft = m_frameLeft;
    m_plotBottom = m_frameBottom - widestLabel(m_xRange, [&](qint64 value) { return xLabels.text(value); }) - labelGap
        - frameWidth;
    m_plotTop = m_frameTop + frameWidth;
    const Steps ySteps = chooseSteps(m_yRange.min, m_yRange.max, m_plotBottom - m_plotTop, yLabels.steps());
    const LabelText valueText = yText ? yText : LabelText([&](qint64 value, qint64) { return yLabels.text(value); });
    const auto valueAtStep = [&](qint64 value) { return valueText(value, ySteps.major); };
    m_plotLeft = captionLeft + captionWidth + labelGap + widestLabel(m_yRange, valueAtStep) + labelGap + frameWidth;
    m_plotRight = m_frameRight - frameWidth;
    const Steps xSteps = chooseSteps(m_xRange.min, m_xRange.max, m_plotRight - m_plotLeft, xLabels.steps());

    // The caption reads upward, centred on the plot's height.
    m_document.setRotation(3);
    const int captionLength = m_document.textWidth(yCaption);
    m_document.beginText(captionLeft + labelSize, (m_plotTop + m_plotBottom + captionLength) / 2 - labelSize);
    m_document.showText(yCaption);
    m_document.endText();
    m_document.setRotation(0);

    drawTickMarks(Axis::X, xSteps);
    drawTickMarks(Axis::Y, ySteps);
    drawXLabels(xSteps, xLabels);
    drawYLabels(ySteps, valueText);

    setFillGrey(0);
    const int outerLeft = m_plotLeft - frameWidth;
    const int outerWidth = m_plotRight + frameWidth - outerLeft;
    fillRect(outerLeft, m_plotTop - frameWidth, outerWidth, frameWidth);
    fillRect(outerLeft, m_plotBottom, outerWidth, frameWidth);
    fillRect(outerLeft, m_plotTop, frameWidth, m_plotBottom - m_plotTop);
    fillRect(m_plotRight, m_plotTop, frameWidth, m_plotBottom - m_plotTop);
    m_document << "f\n";

    m_document.setFontSize(savedSize);
    m_document.setRotation(savedRotation);
    m_document.setBold(savedBold);
}

int Chart::pagePosition(Axis axis, double value) const
{
    return axis == Axis::X ? pageX(value) : pageY(value);
}

void Chart::fillMark(Axis axis, int at, int thickness, int length)
{
    if (axis == Axis::X)
        fillRect(at - thickness / 2, m_plotBottom - length, thickness, length);
    else
        fillRect(m_plotLeft, at - thickness / 2, length, thickness);
}

void Chart::drawTickMarks(Axis axis, const Steps& steps)
{
    const Range& range = axis == Axis::X ? m_xRange : m_yRange;
    const int along = axis == Axis::X ? m_plotRight - m_plotLeft : m_plotBottom - m_plotTop;
    const int across = axis == Axis::X ? m_plotBottom - m_plotTop : m_plotRight - m_plotLeft;
    const Multiples major = multiplesOf(steps.major, range.min, range.max);
    const Multiples minor = multiplesOf(steps.minor, range.min, range.max);
    const auto fillMarks = [&](const Multiples& ticks, qint64 step, int thickness, int length) {
        for (qint64 tick = ticks.first; tick <= ticks.last; ++tick)
            fillMark(axis, pagePosition(axis, double(tick * step)), thickness, length);
        m_document << "f\n";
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

void Chart::drawXLabels(const Steps& steps, const VTFormatter& labels)
{
    // Each label ends just below the plot, centred on its grid line.
    const Multiples ticks = multiplesOf(steps.major, m_xRange.min, m_xRange.max);
    const int labelTop = m_plotBottom + frameWidth + labelGap;
    m_document.setRotation(3);
    for (qint64 tick = ticks.first; tick <= ticks.last; ++tick) {
        const QByteArray label = labels.text(tick * steps.major);
        const int x = pageX(double(tick * steps.major)) + labelSize * 3 / 8;
        m_document.beginText(x, labelTop + m_document.textWidth(label) - labelSize);
        m_document.showText(label);
        m_document.endText();
    }
    m_document.setRotation(0);
}

void Chart::drawYLabels(const Steps& steps, const LabelText& labels)
{
    // Each label ends just left of the plot, level with its grid line.
    const Multiples ticks = multiplesOf(steps.major, m_yRange.min, m_yRange.max);
    const int labelRight = m_plotLeft - frameWidth - labelGap;
    for (qint64 tick = ticks.first; tick <= ticks.last; ++tick) {
        const QByteArray label = labels(tick * steps.major, steps.major);
        m_document.beginText(labelRight - m_document.textWidth(label),
                             pageY(double(tick * steps.major)) - labelSize * 5 / 8);
        m_document.showText(label);
        m_document.endText();
    }
}

void Chart::drawSeries(qint64 x0, qint64 xStep, const QVector<double>& values, double yScale)
{
    if (values.isEmpty())
        return;
    // In floating point: a hostile start or step must not overflow.
    int lastX = pageX(double(x0));
    int lastY = pageY(values.first() * yScale);
    // Round caps and joins; a single point then shows as a dot.
    m_document << "1 J 1 j\n" << lastX << ' ' << -lastY << " m\n";
    bool drawn = false;
    for (int k = 1; k < values.size(); ++k) {
        const int x = pageX(double(x0) + double(k) * double(xStep));
        const int y = pageY(values.at(k) * yScale);
        // Points that fall on the same page unit add nothing to the line.
        if (x == lastX && y == lastY)
            continue;
        m_document << x << ' ' << -y << " l\n";
        lastX = x;
        lastY = y;
        drawn = true;
    }
    if (!drawn)
        m_document << lastX << ' ' << -lastY << " l\n";
    m_document << "S\n0 J 0 j\n";
}

void Chart::drawHorizontalLine(double y)
{
    const int pageYOfLine = pageY(y);
    m_document.strokeLine(m_plotLeft, pageYOfLine, m_plotRight, pageYOfLine);
}

} // namespace DynamicPdf
