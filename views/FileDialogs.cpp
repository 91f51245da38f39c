#include "views/FileDialogs.h"

#include <QFileDialog>

namespace {

FileDialogs::Handler& saveHandler()
{
    static FileDialogs::Handler handler;
    return handler;
}

} // namespace

QString FileDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filters)
{
    if (saveHandler())
        return saveHandler()(caption, folder, filters);
    return QFileDialog::getSaveFileName(nullptr, caption, folder, filters);
}

void FileDialogs::setSaveHandler(Handler handler)
{
    saveHandler() = std::move(handler);
}
