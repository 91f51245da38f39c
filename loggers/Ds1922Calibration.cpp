/*
 * Fits quadratic error curves from a DS1922/DS1923 calibration block and applies them to decoded
 * samples. The constructor reads big-endian 16-bit words, converts them through the model's 16-bit
 * temperature and humidity ranges, and solves for the curve coefficients. A degenerate system
 * leaves that curve's flag off, and its correction then changes nothing. correct() applies both
 * curves to copies and keeps them only when every shift stays within its limit.
 * compensateHumidities is static and independent of the block.
 */
#include "loggers/Ds1922Calibration.h"

#include "loggers/Ds1922Model.h"

#include <algorithm>
#include <cmath>

namespace {

bool isZero(double x)
{
    // A tolerance for near-zero denominators, so that nearly equal reference points do not produce
    // a curve.
    return x > -1e-08 && x < 1e-08;
}

} // namespace

Ds1922Calibration::Ds1922Calibration(const Ds1922Model& model, const QByteArray& block)
    : m_model(model)
    , m_block(block)
{
    // Fewer than 20 bytes, or ten words, leaves both curves off.
    if (block.size() < 20)
        return;

    // Temperature: the error at Tr1 equals that at Tr2; fit A·t² + B·t + C through the three points.
    const auto temperature = [&](int i) { return model.temperature16Bit.toValue(int(word(i))); };
    const double tr1 = model.tr1;
    const double tr2 = temperature(0), tc2 = temperature(1), tr3 = temperature(2), tc3 = temperature(3);
    // With error e(t) = A·t² + B·t + C, requiring e(tr1) = e(tr2) gives A·d1 = B·(tr1 − tr2).
    // Adding the third point leads to B = (e3 − e2)·d1/d2, and C makes e(tr1) equal the measured
    // error tc2 − tr2.
    const double d1 = tr2 * tr2 - tr1 * tr1;
    const double d2 = (tr3 - tr1) * d1 + (tr3 * tr3 - tr1 * tr1) * (tr1 - tr2);
    if (!isZero(d1) && !isZero(d2)) {
        m_hasTemperatureCurve = true;
        m_b = ((tc3 - tr3) - (tc2 - tr2)) * d1 / d2;
        m_a = (tr1 - tr2) * m_b / d1;
        m_c = (tc2 - tr2) - m_a * tr1 * tr1 - m_b * tr1;
    }

    if (!model.hasHumidity)
        return;
    // Humidity: three reference points, words 4 to 9.
    const auto humidity = [&](int i) { return Ds1922Model::humidity16Bit().toValue(int(word(i))); };
    const double hr1 = humidity(4), hc1 = humidity(5), hr2 = humidity(6), hc2 = humidity(7);
    const double hr3 = humidity(8), hc3 = humidity(9);
    const double e1 = hc1 - hr1, e2 = hc2 - hr2, e3 = hc3 - hr3;
    const double hd1 = hr2 * hr2 - hr1 * hr1;
    const double hd2 = (hr3 - hr1) * hd1 + (hr3 * hr3 - hr1 * hr1) * (hr1 - hr2);
    if (!isZero(hd1) && !isZero(hd2)) {
        m_hasHumidityCurve = true;
        m_p = (hr1 * hr1 * (e2 - e1) + hr3 * hr3 * (e1 - e2) + (e3 - e1) * hd1) / hd2;
        m_q = ((hr1 - hr2) * m_p + (e2 - e1)) / hd1;
        m_r = e1 - m_q * hr1 * hr1 - m_p * hr1;
    }
}

// Big-endian: the byte at 2·index is the high byte.
double Ds1922Calibration::word(int index) const
{
    return (quint8(m_block.at(2 * index)) << 8) | quint8(m_block.at(2 * index + 1));
}

void Ds1922Calibration::correctTemperatures(QVector<double>& values) const
{
    if (!m_model.corrected || !m_hasTemperatureCurve)
        return;
    for (double& t : values)
        if (t > m_model.correctionLimit)
            t -= m_a * t * t + m_b * t + m_c;
}

void Ds1922Calibration::correctHumidities(QVector<double>& values) const
{
    if (!m_model.hasHumidity || !m_hasHumidityCurve)
        return;
    for (double& h : values)
        h -= m_p * h + m_q * h * h + m_r;
}

bool Ds1922Calibration::correct(QVector<double>& temperatures, QVector<double>& humidities) const
{
    constexpr double maxTemperatureShift = 10.0;
    constexpr double maxHumidityShift = 20.0;
    // A sound factory calibration moves a reading by a fraction of a degree; anything far larger
    // (or not a number) comes from a damaged record.
    const auto plausible = [](const QVector<double>& raw, const QVector<double>& corrected, double limit) {
        for (int i = 0; i < raw.size(); ++i)
            if (!(std::abs(corrected[i] - raw[i]) <= limit))
                return false;
        return true;
    };
    QVector<double> correctedTemperatures = temperatures;
    QVector<double> correctedHumidities = humidities;
    correctTemperatures(correctedTemperatures);
    correctHumidities(correctedHumidities);
    // All or nothing: when either channel fails the check, neither vector is replaced.
    if (!plausible(temperatures, correctedTemperatures, maxTemperatureShift)
        || !plausible(humidities, correctedHumidities, maxHumidityShift))
        return false;
    temperatures = correctedTemperatures;
    humidities = correctedHumidities;
    return true;
}

void Ds1922Calibration::compensateHumidities(QVector<double>& humidity, const QVector<double>& temperature)
{
    const int count = std::min(humidity.size(), temperature.size());
    for (int i = 0; i < count; ++i) {
        const double t = temperature[i] - 25.0;
        const double k = temperature[i] > 15.0 ? 1e-05 : -5e-05;
        // A rational formula in t = T − 25, with k switching at 15 °C. At T = 25 °C, t = 0 and the
        // result is h·0.0307/0.0307 = h, unchanged. Humidity samples past the end of the
        // temperature vector are left as they are.
        humidity[i] = (t * 0.0035 + humidity[i] * 0.0307 - t * t * 4.3e-05) / (k * t + 0.0307 - t * t * 2e-06);
    }
}
