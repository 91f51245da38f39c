#pragma once

#include "onewire/RomCode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TabletDevice_Data;

/// Reads and checks a KVL file: -1 when it cannot be opened, 0 when it is not a valid KVL file
/// (an image shorter than its model needs included), 1 when it is. Only on 1 are `rom` and `image` filled, each when
/// given. With both null it is the signature test.
int readKvl(const QString& fileName, RomCode* rom = nullptr, QByteArray* image = nullptr);

/// Opens a KVL file as a new snapshot owned by the caller; null when the file is not valid,
/// no logger model knows its family, or the model cannot decode the image.
TabletDevice_Data* loadKvl(const QString& fileName);

/// Every plain file directly in `folder` (no subfolders), by name: the files a folder check or a
/// folder conversion looks at, whatever their extension.
QStringList filesInFolder(const QString& folder);
