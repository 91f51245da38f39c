#pragma once

#include <QByteArray>
#include <QString>

/// One-byte Windows-1251 text, the encoding of logger memory, reports and CSV files.
QByteArray toWindows1251(const QString& text);
QString fromWindows1251(const QByteArray& text);
