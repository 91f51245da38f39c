#pragma once

#include <QCommandLineParser>

/// The display unit and precision of the values kvltool writes: those of the settings, as the
/// program starts with, unless --unit or --precision say otherwise. Kept in memory only.
class DisplayOptions
{
public:
    DisplayOptions();
    void addTo(QCommandLineParser& parser) const;
    /// Sets the display formats from the settings and the parsed options; an error text for a
    /// bad value, else empty.
    QString apply(const QCommandLineParser& parser) const;

private:
    QCommandLineOption m_unit;
    QCommandLineOption m_precision;
};
