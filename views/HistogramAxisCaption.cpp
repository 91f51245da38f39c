#include "views/HistogramAxisCaption.h"

#include <cmath>

void HistogramAxisCaption::setBins(const QStringList& labels, const QStringList& ranges)
{
    m_labels = labels;
    m_ranges = ranges;
    invalidateCache();
}

QwtText HistogramAxisCaption::label(double value) const
{
    if (!(std::abs(value) < m_labels.size() + 1))
        return QwtText(m_fallback);
    return QwtText(m_labels.value(int(std::trunc(value)), m_fallback));
}

QString HistogramAxisCaption::rangeText(int index) const
{
    return m_ranges.value(index, m_fallback);
}
