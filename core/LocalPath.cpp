#include "core/LocalPath.h"

namespace {

constexpr char16_t keptByteBase = 0xDC00;

/// A kept byte is a lone low surrogate; one after a high surrogate is half of a valid pair.
bool isKeptByte(const QString& path, int i)
{
    const char16_t c = path.at(i).unicode();
    return c >= keptByteBase + 0x80 && c <= keptByteBase + 0xFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

/// The code point of the valid UTF-8 sequence at `at`, its length in `length`; -1 when the bytes
/// there are no valid sequence (overlong forms and surrogates included).
int decodeAt(const QByteArray& bytes, int at, int* length)
{
    const auto byte = [&bytes](int i) { return quint8(bytes.at(i)); };
    const quint8 lead = byte(at);
    if (lead < 0x80) {
        *length = 1;
        return lead;
    }
    int count = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    if (at + count > bytes.size())
        return -1;
    for (int i = 1; i < count; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    *length = count;
    return int(code);
}

} // namespace

namespace LocalPath {

QString fromBytes(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    for (int at = 0; at < bytes.size();) {
        int length = 0;
        const int code = decodeAt(bytes, at, &length);
        if (code < 0) {
            path.append(QChar(char16_t(keptByteBase + quint8(bytes.at(at)))));
            ++at;
        } else {
            const char32_t point = char32_t(code);
            path.append(QString::fromUcs4(&point, 1));
            at += length;
        }
    }
    return path;
}

QByteArray toBytes(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    int start = 0;
    for (int i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isKeptByte(path, i))
            continue;
        bytes.append(path.mid(start, i - start).toUtf8());
        if (i < path.size())
            bytes.append(char(path.at(i).unicode() - keptByteBase));
        start = i + 1;
    }
    return bytes;
}

QString shown(const QString& path)
{
    QString text;
    for (int i = 0; i < path.size(); ++i)
        text += isKeptByte(path, i)
            ? QStringLiteral("\\x%1").arg(path.at(i).unicode() - keptByteBase, 2, 16, QLatin1Char('0'))
            : QString(path.at(i));
    return text;
}

} // namespace LocalPath
