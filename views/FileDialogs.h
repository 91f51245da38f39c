#pragma once

#include <QString>
#include <functional>

/// The views' file-name dialogs, through one replaceable handler so tests can answer them.
class FileDialogs {
public:
    using Handler = std::function<QString(const QString& caption, const QString& folder, const QString& filters)>;

    /// The toolkit's save dialog without parent; an empty name when cancelled.
    static QString saveFileName(const QString& caption, const QString& folder, const QString& filters);
    /// Replaces the save dialog; an empty handler brings the dialog back.
    static void setSaveHandler(Handler handler);
};
