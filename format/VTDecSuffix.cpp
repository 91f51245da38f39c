#include "format/VTDecSuffix.h"

#include <utility>

VTDecSuffix::VTDecSuffix(quint8 fractionDigits, SignMode signMode, quint8 minimumDigits, QByteArray suffix)
    : VTDec(fractionDigits, signMode, minimumDigits)
    , m_suffixText(std::move(suffix))
{ }
