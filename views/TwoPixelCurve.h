#pragma once

#include <qwt_plot_curve.h>

/// A line curve two pixels wide, drawn as two passes of one-pixel lines: the raster engine
/// draws one-pixel lines on its fast path, while a wider pen sends every segment through the
/// stroker with its joins, which dominates the graph's paint time on long logs. The second pass
/// moves each segment one pixel across its main direction, so the line is as wide as the pen
/// would make it; only the tips of sharp spikes, which the pen's joins cut off, reach a pixel
/// further, to the sample itself.
class TwoPixelCurve : public QwtPlotCurve
{
public:
    explicit TwoPixelCurve(const QColor& colour);

protected:
    void drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                   int from, int to) const override;
};
