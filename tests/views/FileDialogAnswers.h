#pragma once

#include "views/FileDialogs.h"

#include <QStringList>

// Answers the file dialogs with queued names (none queued: cancelled) while it lives and
// records what each dialog was asked: "caption|folder|filters".
struct FileDialogAnswers
{
    QStringList names;
    QStringList asked;

    FileDialogAnswers()
    {
        const FileDialogs::Handler answer
            = [this](const QString& caption, const QString& folder, const QString& filters) {
                  asked.append(caption + QLatin1Char('|') + folder + QLatin1Char('|') + filters);
                  return names.isEmpty() ? QString() : names.takeFirst();
              };
        FileDialogs::setOpenHandler(answer);
        FileDialogs::setSaveHandler(answer);
        FileDialogs::setFolderHandler(answer);
    }
    ~FileDialogAnswers()
    {
        FileDialogs::setOpenHandler({});
        FileDialogs::setSaveHandler({});
        FileDialogs::setFolderHandler({});
    }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;
};

// A folder of KVL files for the file page tests: copies of the reference file of each family.
inline QString referenceFile(const QString& name)
{
    return qEnvironmentVariable("KV_TEST_DATA") + QStringLiteral("/data/") + name;
}
