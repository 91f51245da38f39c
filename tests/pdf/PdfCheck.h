#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// What the test readers make of a written PDF file.
namespace PdfCheck {

/// Runs `qpdf --check`; empty when it found neither error nor warning, else its output.
QString qpdfProblems(const QString& path);
/// Renders every page at low resolution with pdftoppm; empty when it printed nothing.
QString rendererProblems(const QString& path);
/// The text pdftotext reads from the file (raw order), or an error text starting with "!".
QString extractedText(const QString& path);

/// The objects listed in the cross-reference table that startxref points to, as
/// (object number, byte offset); empty when the table cannot be found or read.
QList<QPair<quint32, qint64>> crossReference(const QByteArray& pdf);
/// The decompressed data of the stream object that starts at `offset`.
QByteArray streamData(const QByteArray& pdf, qint64 offset);

}
