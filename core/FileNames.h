#pragma once

#include <QString>

/// `text` with every character outside digits, Latin and Cyrillic letters and "-._ ()!"
/// replaced by "_", one for one, so it can become part of a file name.
QString sanitizeName(const QString& text);
/// The absolute path of the folder holding `path`.
QString parentDirectory(const QString& path);
/// `path` written relative to `folder`.
QString relativePath(const QString& folder, const QString& path);
