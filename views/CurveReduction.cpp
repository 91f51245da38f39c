#include "views/CurveReduction.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this many samples per column the reduction would not shorten the curve.
constexpr int kPointsPerColumn = 4;

} // namespace

QPolygonF reduceToPixelColumns(const QVector<double>& values, double xFrom, double xTo, int columns)
{
    QPolygonF points;
    const int count = values.size();
    if (count == 0 || !(xTo > xFrom) || !std::isfinite(xFrom) || !std::isfinite(xTo))
        return points;
    const double firstEdge = std::floor(xFrom);
    const double lastEdge = std::ceil(xTo);
    if (lastEdge < 0.0 || firstEdge > count - 1)
        return points;
    const int first = firstEdge < 0.0 ? 0 : int(firstEdge);
    const int last = lastEdge > count - 1 ? count - 1 : int(lastEdge);
    columns = std::max(columns, 1);

    if (last - first + 1 <= kPointsPerColumn * columns) {
        points.reserve(last - first + 1);
        for (int i = first; i <= last; ++i)
            points.append(QPointF(i, values.at(i)));
        return points;
    }

    points.reserve(kPointsPerColumn * (columns + 2));
    const double columnsPerSample = columns / (xTo - xFrom);
    auto columnOf = [&](int i) { return std::clamp(int(std::floor((i - xFrom) * columnsPerSample)), -1, columns); };

    int i = first;
    while (i <= last) {
        const int column = columnOf(i);
        int lowest = i;
        int highest = i;
        int end = i;
        while (end + 1 <= last && columnOf(end + 1) == column) {
            ++end;
            if (values.at(end) < values.at(lowest))
                lowest = end;
            if (values.at(end) > values.at(highest))
                highest = end;
        }
        int picks[kPointsPerColumn] = {i, std::min(lowest, highest), std::max(lowest, highest), end};
        int previous = -1;
        for (int pick : picks) {
            if (pick != previous)
                points.append(QPointF(pick, values.at(pick)));
            previous = pick;
        }
        i = end + 1;
    }
    return points;
}
