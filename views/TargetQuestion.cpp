#include "views/TargetQuestion.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

KvlBatchConverter::Conflict askAboutExistingTarget(const QString& target)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Действие"),
                    QStringLiteral("Файл %1 уже существует!").arg(QDir::toNativeSeparators(target)));
    QPushButton* replace = box.addButton(QStringLiteral("Заменить"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(QStringLiteral("Пропустить"), QMessageBox::ActionRole);
    QPushButton* abort = box.addButton(QStringLiteral("Прервать"), QMessageBox::RejectRole);
    box.setDefaultButton(replace);
    // Closing the box stops the conversion: nothing is written that the user did not choose.
    box.setEscapeButton(abort);
    box.exec();
    if (box.clickedButton() == replace)
        return KvlBatchConverter::Conflict::Replace;
    return box.clickedButton() == skip ? KvlBatchConverter::Conflict::Skip : KvlBatchConverter::Conflict::Abort;
}
