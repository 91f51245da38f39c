#pragma once

#include "onewire/DeviceLoader.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TabletDevice;

/// What a caller chose for a new mission beyond the next-mission settings it already handed to
/// the device object (channels, resolution, thresholds, interval, buffer mode).
struct MissionSettings
{
    /// Set the logger clock to the computer's time moved to `utcOffsetHours`; otherwise the
    /// logger keeps its own time.
    bool syncClock = true;
    int utcOffsetHours = 0;
    /// Start at once, or at `start` (logger time, seconds ignored).
    bool startImmediately = true;
    QDateTime start;
    /// When set, the start delay in minutes from the start command, in place of `start`.
    std::optional<int> delayMinutes;
    /// Written first when set and the logger takes a comment.
    std::optional<QString> comment;
    /// The new mission's passwords for a logger that has them; empty texts switch them off.
    QString readPassword;
    QString fullPassword;
    /// Folder for the KVL backup of the samples the logger holds; empty: no backup.
    QString backupFolder;
};

/// How a start went. On every failure but a failed backup the device's data has been dropped,
/// so that the logger is read again before it is trusted.
struct MissionResult
{
    /// ReadFailed: the read before the backup failed or was cancelled, or the logger kept
    /// logging new samples faster than they could be read; nothing was written.
    enum Status { Started, BackupFailed, ReadFailed, CommentFailed, WriteFailed, NotRunning };

    bool ok() const { return status == Started; }

    Status status = Started;
    /// The text for the user on failure: the device's own message where it gave one.
    QString error;
    /// The KVL file the previous samples were saved to; empty when nothing needed saving.
    QString backupFile;
};

/// What the writer shows while it works.
struct MissionFeedback
{
    /// The progress of the read before the backup; null reads without showing it.
    DeviceLoader::Observer* readProgress = nullptr;
    /// Called once, when the writes to the logger begin (the waiting text).
    std::function<void()> writing;
};

/// Puts a new mission on a logger once its settings are chosen: a fresh read and backup of the
/// samples it holds, comment, a wait for a safe second, clock, start delay, passwords, start and
/// the checks, all in one operation on the line, so that no poll comes between the read and the
/// start. The wizard, automatic processing and kvltool only gather the settings and show the
/// result. Waits keep the event loop running; on a line whose time is virtual they move the
/// line's clock.
class MissionWriter
{
public:
    explicit MissionWriter(TabletDevice& device, MissionFeedback feedback = {})
        : m_device(device)
        , m_feedback(std::move(feedback))
    { }

    MissionResult start(const MissionSettings& settings);

    /// The computer's time as the writer sees it: moved on by the waits it made on a virtual line.
    QDateTime now() const;

    /// The computer's time `now` moved to the UTC offset `utcOffsetHours`.
    static QDateTime computerTimeAt(int utcOffsetHours, const QDateTime& now);

    /// The question before a sampling interval under a minute (battery wear).
    static QString shortIntervalQuestion();

    /// The logger's time at `now`: the computer's time moved to the UTC offset when the clock is
    /// to be synchronised, the stopped clock as it was read, else the clock read moved on by the
    /// time since the read.
    static QDateTime deviceNow(const TabletDevice& device, bool syncClock, int utcOffsetHours, const QDateTime& now);

    /// The backup folder the program's settings ask for ("backup" in the automatic saving
    /// folder), or an empty text when backups are switched off.
    static QString configuredBackupFolder();

    /// True when the device holds samples of a mission that a backup has to keep.
    static bool holdsSamples(const TabletDevice& device);

    /// Reads before a backup when the logger logged meanwhile, at most.
    static constexpr int maxBackupReads = 3;

    /// The user's message for a successful start, naming the backup file when there is one.
    static QString successText(const MissionResult& result);

private:
    /// Reads the logger afresh and saves its samples, again while it logged a sample meanwhile;
    /// ends at a safe second. Started, or the failure with its reason in `result`.
    MissionResult::Status backUp(const MissionSettings& settings, const OneWireSession::Operation& operation,
                                 MissionResult& result);
    MissionResult::Status readAndSave(const QString& folder, const OneWireSession::Operation& operation,
                                      MissionResult& result);
    /// Waits away from the minute's turn of the logger's clock.
    void waitForSafeSecond(const MissionSettings& settings);
    /// Waits until the computer's clock has passed now + `seconds`.
    void waitSeconds(int seconds);
    MissionResult fail(MissionResult result, MissionResult::Status status, const QString& error);

    TabletDevice& m_device;
    MissionFeedback m_feedback;
    /// Time the writer waited on a line whose clock is virtual.
    qint64 m_virtualMs = 0;
};
