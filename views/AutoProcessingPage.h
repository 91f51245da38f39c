#pragma once

#include <QWidget>

class TabletDevice;

/// What the device view asks of its automatic-processing page: whether it takes a logger now,
/// and the logger to process. The page itself lives above the views.
class AutoProcessingPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// True when no logger is being processed and no settings window of the page is open.
    virtual bool isReady() const = 0;
    /// Processes a newly touched logger.
    virtual void processDevice(TabletDevice* device) = 0;
};
