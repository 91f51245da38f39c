#include "views/PlotParts.h"

#include <QPen>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_picker.h>

// The zoom icons are built into the views library; a static library registers them by hand.
static void registerViewIcons()
{
    Q_INIT_RESOURCE(ViewIcons);
}

namespace PlotParts {

void registerIcons()
{
    registerViewIcons();
}

QwtPlot* makePlot(QWidget* parent)
{
    auto* plot = new QwtPlot(parent);
    plot->setCanvasBackground(Qt::white);
    auto* grid = new QwtPlotGrid;
    grid->setPen(QPen(QBrush(QColor(192, 192, 192)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    grid->attach(plot);
    return plot;
}

QwtPlotPicker* makePicker(QwtPlot* plot)
{
    auto* picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand, QwtPicker::AlwaysOff,
                                     plot->canvas());
    picker->setRubberBandPen(QPen(Qt::red));
    picker->setTrackerPen(QPen(Qt::black));
    picker->setStateMachine(new QwtPickerDragPointMachine);
    return picker;
}

} // namespace PlotParts
