#pragma once

#include <QString>

/// Opens one of the program's own documents (a path relative to the program's data folder, with an
/// optional "#section") in the desktop's viewer; says so when it cannot.
void openProjectDocument(const QString& link);
