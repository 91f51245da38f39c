/*
 * Converts the logger comment between stored Windows-1251 bytes and text, and treats memory whose
 * bytes before the first NUL are all FFh as no comment.
 */
#include "loggers/LoggerComment.h"

#include <QTextCodec>

namespace {

QTextCodec* codePage()
{
    return QTextCodec::codecForName("Windows-1251");
}

} // namespace

namespace LoggerComment {

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    // The AND stays FFh only when every byte is FFh or when nothing precedes the NUL, as in 00 41,
    // so both read as an empty comment.
    quint8 all = 0xFF;
    for (char c : text)
        all &= quint8(c);
    if (all == 0xFF)
        return QString();
    // Decodes the first 31 stored bytes, not the cut text, then cuts at the first NUL; with no
    // NUL, left(-1) keeps the whole string.
    const QString decoded = codePage()->toUnicode(bytes.left(maxLength));
    return decoded.left(decoded.indexOf(QChar(0)));
}

QByteArray encode(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    return codePage()->fromUnicode(text) + QByteArray(1, '\0');
}

QString tooLongMessage()
{
    return QStringLiteral("Слишком длинный комментарий. Максимальный размер %1 символов").arg(maxLength);
}

} // namespace LoggerComment
