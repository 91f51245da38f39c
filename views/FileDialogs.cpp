#include "views/FileDialogs.h"

#include <QFileDialog>

namespace {

enum Kind { Save, Open, Folder, KindCount };

FileDialogs::Handler& handler(Kind kind)
{
    static FileDialogs::Handler handlers[KindCount];
    return handlers[kind];
}

} // namespace

QString FileDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filters)
{
    if (handler(Save))
        return handler(Save)(caption, folder, filters);
    return QFileDialog::getSaveFileName(nullptr, caption, folder, filters);
}

QString FileDialogs::openFileName(const QString& caption, const QString& folder, const QString& filters)
{
    if (handler(Open))
        return handler(Open)(caption, folder, filters);
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filters);
}

QString FileDialogs::folderName(const QString& caption, const QString& folder)
{
    if (handler(Folder))
        return handler(Folder)(caption, folder, QString());
    return QFileDialog::getExistingDirectory(nullptr, caption, folder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

void FileDialogs::setSaveHandler(Handler handler)
{
    ::handler(Save) = std::move(handler);
}
void FileDialogs::setOpenHandler(Handler handler)
{
    ::handler(Open) = std::move(handler);
}
void FileDialogs::setFolderHandler(Handler handler)
{
    ::handler(Folder) = std::move(handler);
}
