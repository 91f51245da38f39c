#pragma once

#include <QByteArray>
#include <QVector>
#include <functional>

class VTFormatter;

namespace DynamicPdf {

class Document;

/// A line chart drawn into a page rectangle: the caption of the value axis along the left edge,
/// the value labels beside it, the time labels along the bottom, and the framed plot area with
/// grid lines and ticks at round steps filling the rest, so no curve crosses a label. Series and
/// horizontal lines are drawn in data coordinates; the value axis grows upward. Colours, widths
/// and dashes of the lines are the caller's.
class Chart
{
public:
    struct Steps
    {
        qint64 major;
        qint64 minor;
    };

    /// Data values beyond this magnitude are taken as this magnitude.
    static constexpr qint64 valueLimit = qint64(1) << 60;

    /// A chart within the given page rectangle; until the axes are drawn, the plot area lies
    /// 6 units inside it.
    Chart(Document& document, int left, int top, int right, int bottom);

    /// Sets the data ranges; each is widened on both sides by 1/32 of its span, at least by 1.
    void setRanges(qint64 xMin, qint64 xMax, qint64 yMin, qint64 yMax);
    /// The text of a value label, knowing the step between neighbouring labels.
    using LabelText = std::function<QByteArray(qint64 value, qint64 step)>;

    /// Lays the chart out for its labels, then draws the caption of the value axis, the tick
    /// labels, grid lines, ticks and the frame. The value labels' steps come from `yLabels`,
    /// their texts from `yText` when given.
    void drawAxes(const VTFormatter& xLabels, const VTFormatter& yLabels, const QByteArray& yCaption,
                  const LabelText& yText = {});
    /// Strokes one polyline through (x0 + k × xStep, values[k] × yScale).
    void drawSeries(qint64 x0, qint64 xStep, const QVector<double>& values, double yScale);
    /// Strokes a horizontal line across the plot at value y.
    void drawHorizontalLine(double y);

    /// The tick steps for an axis of `length` page units spanning `min` to `max`: the major step
    /// is the smallest of `steps` giving at most length / 100 - 2 ticks (at least one), or, when
    /// even the largest gives more, the smallest 1-2-5 multiple of the largest that does; the
    /// minor step is the largest smaller step dividing it (1 if none).
    static Steps chooseSteps(qint64 min, qint64 max, int length, const QVector<quint32>& steps);
    /// Multiples of `step` from min to max.
    static qint64 tickCount(qint64 min, qint64 max, qint64 step);

private:
    struct Range
    {
        qint64 min = 0;
        qint64 max = 1;
    };

    enum class Axis { X, Y };

    int pageX(double x) const;
    int pageY(double y) const;
    int pagePosition(Axis axis, double value) const;
    void fillRect(int left, int top, int width, int height);
    void setFillGrey(int percent);
    /// A mark `thickness` wide centred on page position `at` along `axis`, reaching `length`
    /// into the plot from its bottom (x) or left (y) edge.
    void fillMark(Axis axis, int at, int thickness, int length);
    /// The grid lines, minor ticks and major ticks of one axis.
    void drawTickMarks(Axis axis, const Steps& steps);
    /// The labels of the x axis, reading upward below the plot area.
    void drawXLabels(const Steps& steps, const VTFormatter& labels);
    /// The labels of the y axis, left of the plot area, each level with its grid line.
    void drawYLabels(const Steps& steps, const LabelText& labels);
    /// The wider of the labels at the ends of a range, in the current font.
    int widestLabel(const Range& range, const std::function<QByteArray(qint64)>& labels) const;

    Document& m_document;
    int m_frameLeft, m_frameTop, m_frameRight, m_frameBottom;
    int m_plotLeft, m_plotTop, m_plotRight, m_plotBottom;
    Range m_xRange;
    Range m_yRange;
};

} // namespace DynamicPdf
