#pragma once

#include <QPolygonF>
#include <QVector>

/// The points of the series (i, values[i]) that draw the same line as the whole series over the
/// x range [xFrom, xTo] on a canvas `columns` pixels wide: per pixel column its first, lowest,
/// highest and last sample, in sample order. Ranges with few samples per column are returned
/// whole. One sample beyond each edge is kept so the line runs to the border of the canvas.
QPolygonF reduceToPixelColumns(const QVector<double>& values, double xFrom, double xTo, int columns);
