#pragma once

#include "format/VTDecSuffix.h"

namespace MyPdf {

/// Decimal text of a floating-point value: the value is scaled to an integer count of the last
/// digit (× 10 for one fraction digit), rounded half away from zero, and written.
class VT_Double : public VTDecSuffix
{
public:
    VT_Double(quint8 fractionDigits, QByteArray suffix, double scale);

    using VTDecSuffix::text;
    /// Empty for a value that is not finite.
    QByteArray text(double value) const;

private:
    double m_scale;
};

} // namespace MyPdf
