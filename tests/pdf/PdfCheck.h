#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace DynamicPdf {
class Document;
}

/// Writing test documents and what the test readers make of them.
namespace PdfCheck {

struct Written
{
    QString path;
    QByteArray pdf;
    /// The objects of the cross-reference table as (object number, byte offset).
    QList<QPair<quint32, qint64>> objects;
    /// Every content stream, decompressed and joined in object order.
    QByteArray content;
};

/// Writes the document to `path` through a file stream; `pdf` stays empty when that failed.
Written write(DynamicPdf::Document& document, const QString& path, int bufferSize = 10240);
/// Empty when qpdf finds neither error nor warning, every object of the cross-reference table
/// is where it says, and pdftoppm renders every page silently; else what went wrong.
QString problems(const Written& written);

/// Runs `qpdf --check`; empty when it found neither error nor warning, else its output.
QString qpdfProblems(const QString& path);
/// Renders every page at low resolution with pdftoppm; empty when it printed nothing.
QString rendererProblems(const QString& path);
/// What pdfinfo says of the file (page size in points), or an error text starting with "!".
QString documentInfo(const QString& path);
/// The text pdftotext reads from the file (raw order), or an error text starting with "!".
QString extractedText(const QString& path);

/// The objects listed in the cross-reference table that startxref points to, as
/// (object number, byte offset); empty when the table cannot be found or read.
QList<QPair<quint32, qint64>> crossReference(const QByteArray& pdf);
/// The decompressed data of the stream object that starts at `offset`.
QByteArray streamData(const QByteArray& pdf, qint64 offset);

} // namespace PdfCheck
