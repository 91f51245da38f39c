#pragma once

#include <QString>

class TabletDevice;

/// What the summary page shows about one logger, built without a display.
struct ShortView
{
    QString state;
    int stateStyle = 0;
    QString deviceTime;
    bool commentVisible = false;
    QString comment;
    bool buttonsVisible = false;

    /// The summary of `device`, or the empty summary for null.
    static ShortView of(TabletDevice* device);
};
