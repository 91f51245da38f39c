#pragma once

#include <QByteArray>
#include <QString>

/// File names as the system holds them: bytes. A name that is not valid UTF-8 still becomes a
/// QString that leads back to the same bytes: each byte outside a valid sequence is kept as the
/// lone surrogate U+DC80 + byte, which no valid name decodes to.
namespace LocalPath {

QString fromBytes(const QByteArray& bytes);
QByteArray toBytes(const QString& path);
/// `path` for showing: valid UTF-8 as it is, each kept byte as "\xNN".
QString shown(const QString& path);

} // namespace LocalPath
