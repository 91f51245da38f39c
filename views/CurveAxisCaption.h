#pragma once

#include <QDateTime>
#include <qwt_scale_draw.h>

/// The x axis of the graph counts samples; its labels are the times of those samples.
class CurveAxisCaption : public QwtScaleDraw
{
public:
    /// Sample 0 was taken at `start`, the others `intervalSeconds` apart.
    void setSeries(const QDateTime& start, int intervalSeconds);
    /// The time of sample `value` (truncated toward zero), date over time.
    QwtText label(double value) const override;

private:
    QDateTime m_start;
    int m_interval = 0;
};
