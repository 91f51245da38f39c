#include "views/TwoPixelCurve.h"

#include <QPainter>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <qwt_scale_map.h>

namespace {

// Farther than this from the canvas a point is drawn at this distance: the painter's integer
// coordinates must not overflow when the view is zoomed far in.
constexpr double kFarOutside = 1.0e6;

int pixel(double coordinate)
{
    return int(std::lround(std::clamp(coordinate, -kFarOutside, kFarOutside)));
}

} // namespace

TwoPixelCurve::TwoPixelCurve(const QColor& colour)
{
    setPen(QPen(colour, 2, Qt::SolidLine));
}

void TwoPixelCurve::drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                              const QRectF& /*canvasRect*/, int from, int to) const
{
    if (from > to)
        return;
    QPolygon points;
    points.reserve(to - from + 1);
    for (int i = from; i <= to; ++i) {
        const QPointF value = sample(i);
        points.append(QPoint(pixel(xMap.transform(value.x())), pixel(yMap.transform(value.y()))));
    }
    QVector<QLine> shifted;
    shifted.reserve(points.size());
    for (int i = 1; i < points.size(); ++i) {
        const QPoint a = points.at(i - 1);
        const QPoint b = points.at(i);
        const bool steep = std::abs(b.y() - a.y()) > std::abs(b.x() - a.x());
        const QPoint across = steep ? QPoint(-1, 0) : QPoint(0, -1);
        shifted.append(QLine(a + across, b + across));
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(pen().color(), 0));
    painter->drawPolyline(points);
    painter->drawLines(shifted);
    painter->restore();
}
