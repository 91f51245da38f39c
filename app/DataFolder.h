#pragma once

#include <QString>

/// Path of one of the program's data files (a path relative to its data folder). The data folder
/// is found from the executable's own folder, the same way in the build tree and once installed,
/// never through the working folder, which may belong to someone else.
QString dataFilePath(const QString& relative);
