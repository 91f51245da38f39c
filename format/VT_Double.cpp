#include "format/VT_Double.h"

#include <cmath>
#include <utility>

namespace MyPdf {

VT_Double::VT_Double(quint8 fractionDigits, QByteArray suffix, double scale)
    : VTDecSuffix(fractionDigits, MinusSign, 1, std::move(suffix))
    , m_scale(scale)
{ }

QByteArray VT_Double::text(double value) const
{
    const double scaled = value * m_scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
        return {};
    return decimalText(qint64(scaled > 0 ? scaled + 0.5 : scaled - 0.5));
}

} // namespace MyPdf
