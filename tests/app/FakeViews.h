#pragma once

#include "widgets/DeviceView.h"
#include "widgets/FileView.h"

#include <QSet>
#include <QStringList>

// Views that record what the main window asks of them.
class FakeDeviceView : public DeviceView
{
    Q_OBJECT

public:
    QList<int> pages;
    QStringList calls;
    /// Pages with nothing to show for the current logger.
    QSet<int> unavailable;

    bool pageAvailable(int page) const override { return !unavailable.contains(page); }
    void showPage(int page) override { pages.append(page); }
    void selectAnotherLogger() { emit sg_currentDeviceChanged(); }
    void sl_startSequenceNewMission() override { calls.append(QStringLiteral("newMission")); }
    void sl_stopCurrentDevice() override { calls.append(QStringLiteral("stop")); }
    void sl_saveCurrentDevice() override { calls.append(QStringLiteral("save")); }
    void askForStatePage() { emit sg_showStateForm(true); }
};

class FakeFileView : public FileView
{
    Q_OBJECT

public:
    QList<int> pages;
    QStringList calls;
    /// Pages pageAvailable refuses; openPath succeeds for names ending in ".kvl".
    QList<int> missingPages;

    bool pageAvailable(int page) const override { return !missingPages.contains(page); }
    bool openPath(const QString& path) override
    {
        calls.append(QStringLiteral("open %1").arg(path));
        return path.endsWith(QLatin1String(".kvl"));
    }
    void offer(const QList<int>& missing)
    {
        missingPages = missing;
        emit sg_currentFileChanged();
    }

    void showPage(int page) override
    {
        pages.append(page);
        calls.append(QStringLiteral("page %1").arg(page));
    }
    void openFile() override { calls.append(QStringLiteral("open")); }
    void exportFile() override { calls.append(QStringLiteral("export")); }

    /// An archive that switches on unless refused.
    bool archive = false;
    bool enabled = false;
    bool refuse = false;
    QString state;
    bool hasArchive() const override { return archive; }
    bool archiveEnabled() const override { return enabled; }
    QString archiveState() const override { return state; }
    void setArchiveEnabled(bool on) override
    {
        calls.append(on ? QStringLiteral("archive on") : QStringLiteral("archive off"));
        enabled = on && !refuse;
        if (enabled)
            state = QStringLiteral("Архив: работает");
    }
    void turnOff(const QString& why)
    {
        enabled = false;
        state = why;
        emit sg_archiveStateChanged();
    }
    void openFromInside() { emit sg_showFileInfo(); }
};
