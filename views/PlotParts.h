#pragma once

class QwtPlot;
class QwtPlotPicker;
class QWidget;

/// What the graph and the histogram pages share: a plot on a white canvas with a light grid,
/// and a picker that reports the point under the cursor while the mouse is pressed.
namespace PlotParts {

/// Makes the built-in zoom icons reachable under ":/Icons/"; call before a form uses them.
void registerIcons();

QwtPlot* makePlot(QWidget* parent);
/// A cross rubber band in red, no tracker text, one point per press and drag.
QwtPlotPicker* makePicker(QwtPlot* plot);

} // namespace PlotParts
