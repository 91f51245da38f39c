#pragma once

#include <QString>

class TabletDevice;

/// The base name automatic processing gives the files of a logger: its serial number text,
/// followed by "_" and its comment made file-name safe when the settings ask for the comment
/// and the logger has one.
QString autosaveBaseName(const TabletDevice& device);

/// `base` + `extension` in `folder` when no such file exists, else the first free
/// "base_N" + `extension` with N counting from 2.
QString freeFileName(const QString& folder, const QString& base, const QString& extension);
