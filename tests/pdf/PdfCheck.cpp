/*
 * Runs the command-line readers qpdf, pdftoppm, pdfinfo and pdftotext on a written file, and also
 * parses the file's cross-reference table and compressed streams directly. write stores a document
 * through MyStream and reads the bytes back. It then lists the objects from the table and joins
 * the decompressed data of every object numbered 100000 or more into content. problems checks in a
 * fixed order: something was written, qpdf is silent, the table exists, each object's header sits
 * at its listed offset, and finally pdftoppm renders silently.
 */
#include "PdfCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <zlib.h>

#include "format/MyStream.h"
#include "pdf/Document.h"

namespace PdfCheck {

namespace {

struct Result
{
    int exitCode;
    QString output;
    QString errors;
};

// Waits up to 60 s; a program that fails to start, times out or crashes comes back as exit −1 with
// the reason in errors, so every caller's check for a zero exit rejects it.
Result run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString(), program + QStringLiteral(" did not run: ") + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

QString qpdfProblems(const QString& path)
{
    const Result result = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // Clean only when qpdf exits 0, writes nothing to stderr and mentions no warning on stdout,
    // whatever the letter case.
    if (result.exitCode == 0 && result.errors.isEmpty()
        && !result.output.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("exit %1\n%2%3").arg(result.exitCode).arg(result.output, result.errors);
}

QString rendererProblems(const QString& path)
{
    QTemporaryDir dir;
    // Renders at 8 dots per inch into a temporary directory that is removed on return; only the
    // messages matter, not the images.
    const Result result = run(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("8"), path, dir.filePath(QStringLiteral("page"))});
    // Any output at all, even with a zero exit, is reported.
    if (result.exitCode == 0 && result.errors.isEmpty() && result.output.isEmpty())
        return {};
    return QStringLiteral("exit %1\n%2%3").arg(result.exitCode).arg(result.output, result.errors);
}

QString documentInfo(const QString& path)
{
    const Result result = run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    if (result.exitCode != 0 || !result.errors.isEmpty())
        return QStringLiteral("!exit %1: %2").arg(result.exitCode).arg(result.errors);
    return result.output;
}

QString extractedText(const QString& path)
{
    // "-" sends the text to stdout, and -raw keeps the order of the content stream.
    const Result result
        = run(QStringLiteral("pdftotext"),
              {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (result.exitCode != 0 || !result.errors.isEmpty())
        return QStringLiteral("!exit %1: %2").arg(result.exitCode).arg(result.errors);
    return result.output;
}

QList<QPair<quint32, qint64>> crossReference(const QByteArray& pdf)
{
    const int marker = pdf.lastIndexOf("startxref\n");
    if (marker < 0)
        return {};
    // Skips the ten bytes of "startxref\n" and reads the offset on the following line.
    const qint64 start = pdf.mid(marker + 10, 20).split('\n').first().toLongLong();
    if (pdf.mid(int(start), 5) != "xref\n")
        return {};
    QList<QPair<quint32, qint64>> objects;
    int at = int(start) + 5;
    // Each subsection header is "first count"; for example, "0 8" lists objects 0 to 7.
    static const QRegularExpression subsectionLine(QStringLiteral("^(\\d+) (\\d+)\n"));
    while (true) {
        const auto match = subsectionLine.match(QString::fromLatin1(pdf.mid(at, 30)));
        if (!match.hasMatch())
            break;
        at += match.capturedLength();
        const quint32 first = match.captured(1).toUInt();
        const int count = match.captured(2).toInt();
        // Entries have a fixed 20-byte form: a 10-digit offset, a space, the generation, a space,
        // the type at index 17, then " \n". Free entries ('f'), such as object 0, are skipped.
        for (int i = 0; i < count; ++i, at += 20) {
            const QByteArray entry = pdf.mid(at, 20);
            // One malformed entry discards the whole table rather than returning part of it.
            if (entry.size() != 20 || entry.mid(18) != " \n")
                return {};
            if (entry.at(17) == 'n')
                objects << qMakePair(first + quint32(i), entry.left(10).toLongLong());
        }
    }
    // The subsections must be followed directly by the trailer, or nothing is returned.
    return pdf.mid(at, 8) == "trailer\n" ? objects : QList<QPair<quint32, qint64>>();
}

QByteArray streamData(const QByteArray& pdf, qint64 offset)
{
    // Only streams written in exactly this dictionary form match. The first number is the
    // compressed size to read, and the second sizes the output buffer.
    static const QRegularExpression lengths(QStringLiteral("/Length (\\d+)/Filter/FlateDecode"
                                                           "/Length1 (\\d+)>> ?\nstream\n"));
    const QString head = QString::fromLatin1(pdf.mid(int(offset), 120));
    const auto match = lengths.match(head);
    if (!match.hasMatch())
        return {};
    const int dataStart = int(offset) + match.capturedEnd();
    QByteArray data(match.captured(2).toInt(), '\0');
    uLongf length = uLongf(data.size());
    if (uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                   reinterpret_cast<const Bytef*>(pdf.constData() + dataStart), uLong(match.captured(1).toInt()))
        != Z_OK)
        return {};
    // zlib sets length to the bytes it actually produced, so the buffer is cut to that.
    data.truncate(int(length));
    return data;
}

Written write(DynamicPdf::Document& document, const QString& path, int bufferSize)
{
    Written written;
    written.path = path;
    MyStream stream;
    // Any failure in opening, writing or closing returns with pdf, objects and content still
    // empty.
    if (!stream.open(path) || !document.write(stream, bufferSize) || !stream.close())
        return written;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return written;
    written.pdf = file.readAll();
    written.objects = crossReference(written.pdf);
    for (const auto& object : written.objects) {
        // Objects from 100000 up are the content streams, joined in the table's order.
        if (object.first >= 100000)
            written.content += streamData(written.pdf, object.second);
    }
    return written;
}

QString problems(const Written& written)
{
    if (written.pdf.isEmpty())
        return QStringLiteral("nothing written");
    const QString qpdf = qpdfProblems(written.path);
    if (!qpdf.isEmpty())
        return qpdf;
    if (written.objects.isEmpty())
        return QStringLiteral("no cross-reference table");
    for (const auto& object : written.objects) {
        // Each object must have generation 0 and its header must start exactly at the listed
        // offset.
        const QByteArray header = QByteArray::number(object.first) + " 0 obj\n";
        if (written.pdf.mid(int(object.second), header.size()) != header)
            return QStringLiteral("object %1 is not at %2").arg(object.first).arg(object.second);
    }
    // pdftoppm refuses a document without pages.
    return written.pdf.contains("/Type /Pages\n/Kids []\n") ? QString() : rendererProblems(written.path);
}

} // namespace PdfCheck
