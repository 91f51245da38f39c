#pragma once

#include "mission/KvlSaver.h"
#include "onewire/DeviceFailure.h"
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
    /// Why the logger or the line failed (`LineBusy`: another operation held the line); None
    /// when the failure was not the logger's (a backup that could not be saved).
    DeviceFailure failure = DeviceFailure::None;
    /// The text for the user on failure: the device's own message where it gave one.
    QString error;
    /// The KVL file the previous samples were saved to; empty when nothing needed saving.
    QString backupFile;
};

/// How one write to a logger went (stop, clock, comment).
struct CommandResult
{
    bool ok = true;
    /// Why it failed; `LineBusy` when another operation held the line.
    DeviceFailure failure = DeviceFailure::None;
    /// The device's own text of a refused comment, or the line-busy text; empty otherwise.
    QString error;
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
/// line's clock. Every write to a logger goes through here, each holding the line for itself
/// or within an operation its caller already holds (the wizard, automatic processing).
class MissionWriter
{
public:
    explicit MissionWriter(TabletDevice& device, MissionFeedback feedback = {})
        : m_device(device)
        , m_feedback(std::move(feedback))
    { }
    /// A writer that works within `held`, which its caller holds on the device's line for
    /// longer than one write; a `held` that was not granted refuses every write.
    MissionWriter(TabletDevice& device, const OneWireSession::Operation& held, MissionFeedback feedback = {})
        : m_device(device)
        , m_feedback(std::move(feedback))
        , m_held(&held)
    { }

    MissionResult start(const MissionSettings& settings);
    /// Stops the running mission.
    CommandResult stop();
    /// Stops the logger's clock (storage) or lets it run again.
    CommandResult setClockStopped(bool stop);
    CommandResult writeComment(const QString& comment);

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
    /// The start without archiving its backup.
    MissionResult writeMission(const MissionSettings& settings);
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
    MissionResult fail(MissionResult result, MissionResult::Status status, const QString& error,
                       DeviceFailure cause = DeviceFailure::None);
    /// Holds the line for one write in `own` unless the caller holds it; false when refused.
    bool holdLine(std::optional<OneWireSession::Operation>& own) const;
    /// One write through `write` (false: refused) while the line is held.
    CommandResult command(const std::function<bool()>& write);

    TabletDevice& m_device;
    MissionFeedback m_feedback;
    const OneWireSession::Operation* m_held = nullptr;
    /// Time the writer waited on a line whose clock is virtual.
    qint64 m_virtualMs = 0;
    KvlSaver m_backup{ArchiveEntry::Source::Backup};
};
