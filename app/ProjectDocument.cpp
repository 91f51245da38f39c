#include "app/ProjectDocument.h"

#include "app/DataFolder.h"
#include "app/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void openProjectDocument(const QString& link)
{
    const QString path = link.section(QLatin1Char('#'), 0, 0);
    const QString section = link.section(QLatin1Char('#'), 1);
    const QFileInfo file(dataFilePath(path));
    if (!file.isFile()) {
        showMessage(QStringLiteral("Документ не найден: %1").arg(file.absoluteFilePath()), MessageWarning);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (!section.isEmpty())
        url.setFragment(section);
    if (!QDesktopServices::openUrl(url))
        showMessage(QStringLiteral("Не удалось открыть документ %1").arg(file.absoluteFilePath()), MessageWarning);
}
