#pragma once

#include <QString>

// The program's version; Settings.bin carries it too and is discarded when it differs.
inline const QString kProgramVersion = QStringLiteral("1.14");
// The release date shown in the version window.
inline const QString kProgramReleaseDate = QStringLiteral("2021-08-31");
