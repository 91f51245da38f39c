#pragma once

#include <QByteArray>
#include <QVector>

struct Ds1922Model;

/// The factory calibration of a DS1922/DS1923 applied to a decoded log: a quadratic error
/// curve for temperature fitted through the calibration points (and the model's reference Tr1),
/// the same for humidity on the DS1923, and the temperature compensation of humidity.
class Ds1922Calibration
{
public:
    /// From the calibration block (eight or more 16-bit words, most significant byte first).
    Ds1922Calibration(const Ds1922Model& model, const QByteArray& block);

    /// Subtracts the error curve from every sample above the model's correction limit; nothing
    /// when the model is not corrected or the calibration points give no curve.
    void correctTemperatures(QVector<double>& values) const;
    /// Subtracts the humidity error curve from every sample (DS1923); nothing without a curve.
    void correctHumidities(QVector<double>& values) const;
    /// Applies both corrections, or neither when the record is damaged: false, leaving the values
    /// as converted, when a correction would move a temperature by more than 10 °C or a humidity
    /// by more than 20 %RH.
    bool correct(QVector<double>& temperatures, QVector<double>& humidities) const;
    /// Compensates each humidity sample for the temperature taken with it.
    static void compensateHumidities(QVector<double>& humidity, const QVector<double>& temperature);

private:
    double word(int index) const;

    const Ds1922Model& m_model;
    QByteArray m_block;
    bool m_hasTemperatureCurve = false;
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
    bool m_hasHumidityCurve = false;
    double m_p = 0.0, m_q = 0.0, m_r = 0.0;
};
