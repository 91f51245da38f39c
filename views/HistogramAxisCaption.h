#pragma once

#include <QStringList>
#include <qwt_scale_draw.h>

/// The bottom axis of the histogram: bar i stands at x = i and is labelled with its range.
class HistogramAxisCaption : public QwtScaleDraw
{
public:
    /// One axis label and one range text per bar.
    void setBins(const QStringList& labels, const QStringList& ranges);
    /// The label of bar `value` truncated toward zero, or the fallback (empty) outside the bars.
    QwtText label(double value) const override;
    /// The range text of bar `index`, or the fallback outside the bars.
    QString rangeText(int index) const;

private:
    QStringList m_labels;
    QStringList m_ranges;
    QString m_fallback;
};
