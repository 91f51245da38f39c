#pragma once

#include <QByteArray>
#include <QString>

/// The comment the loggers keep at 0x0080: Windows-1251 text closed by 00h in one 32-byte page.
namespace LoggerComment {

constexpr int address = 0x0080;
constexpr int maxLength = 31;

/// The text of the comment bytes: empty for no bytes, and for erased memory (every byte before
/// the first 00h is FFh); otherwise the first 31 bytes, cut at the first NUL.
QString decode(const QByteArray& bytes);
/// The bytes that store `text`: its Windows-1251 bytes and a closing 00h; none for an empty text.
QByteArray encode(const QString& text);
/// "Слишком длинный комментарий. Максимальный размер 31 символов".
QString tooLongMessage();

} // namespace LoggerComment
