#pragma once

#include <QByteArray>
#include <QVector>

class VTFormatter;

namespace DynamicPdf {

class Document;

/// A line chart drawn into a document page: a framed plot area with grid lines, ticks and labels
/// at round steps on both axes, then series and horizontal lines in data coordinates. The value
/// axis grows upward. Colours, widths and dashes of the lines are the caller's.
class Chart
{
public:
    struct Steps
    {
        quint32 major;
        quint32 minor;
    };

    /// A chart whose frame spans the given page rectangle; the plot area lies 6 units inside.
    Chart(Document& document, int left, int top, int right, int bottom);

    /// Sets the data ranges; each is widened on both sides by 1/32 of its span, at least by 1.
    void setRanges(qint64 xMin, qint64 xMax, qint64 yMin, qint64 yMax);
    /// Draws grid lines, ticks, the frame, the tick labels and the caption of the value axis.
    void drawAxes(const VTFormatter& xLabels, const VTFormatter& yLabels,
                  const QByteArray& yCaption);
    /// Strokes one polyline through (x0 + k × xStep, values[k] × yScale).
    void drawSeries(qint64 x0, qint64 xStep, const QVector<double>& values, double yScale);
    /// Strokes a horizontal line across the plot at value y.
    void drawHorizontalLine(double y);

    /// The tick steps for an axis of `length` page units spanning `min` to `max`: the major step
    /// is the smallest of `steps` giving at most length / 100 - 2 ticks, the minor step the largest
    /// smaller step dividing it (1 if none).
    static Steps chooseSteps(qint64 min, qint64 max, int length, const QVector<quint32>& steps);
    /// Multiples of `step` from min to max.
    static qint64 tickCount(qint64 min, qint64 max, quint32 step);

private:
    struct Box
    {
        int left, top, right, bottom;
        bool intersects(const Box& other) const
        {
            return left < other.right && other.left < right && top < other.bottom
                   && other.top < bottom;
        }
    };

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
    /// Tick marks and labels of the x axis; returns the boxes its labels take.
    QVector<Box> drawXTicks(const Steps& steps, const VTFormatter& labels);
    /// Tick marks and labels of the y axis; leaves out labels that would cover one in `taken`.
    void drawYTicks(const Steps& steps, const VTFormatter& labels, int labelLeft,
                    const QVector<Box>& taken);

    Document& document;
    int frameLeft, frameTop, frameRight, frameBottom;
    int plotLeft, plotTop, plotRight, plotBottom;
    Range xRange;
    Range yRange;
};

}
