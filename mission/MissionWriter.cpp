/*
 * Starts a mission on a logger. writeMission holds the one-wire line, optionally reads the whole
 * log and saves a backup file, writes the comment, waits off a minute's turn, and stores clock
 * time, start delay and passwords. It then starts the mission and confirms it runs. start wraps
 * writeMission and archives the backup afterward. Every failure goes through fail. Times come from
 * deviceNow fed by now(), which adds the milliseconds waited on a virtual-time line. stop,
 * setClockStopped and writeComment share command for holding the line.
 */
#include "mission/MissionWriter.h"

#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "data/SaveFileNames.h"
#include "data/TabletDevice_Data.h"
#include "onewire/DeviceLoader.h"
#include "onewire/FailureText.h"
#include "onewire/OneWireSession.h"
#include "onewire/TMDriver.h"
#include "onewire/TabletDevice.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {

/// Reads on to the end without showing it: a backup needs the whole log.
class FullRead : public DeviceLoader::Observer
{
public:
    // Never asks to stop, so a backup read runs to the end.
    bool mayContinue() override { return true; }
    void progressed(int, bool) override { }
};

// Appended to errors raised before anything is written to the logger.
const QString notStarted = QStringLiteral("\nМиссия не запущена, данные на регистраторе не изменены.");

bool lineTimeIsVirtual(const TabletDevice& device)
{
    // A line counts as virtual only with a session whose handle gives a positive TMVirtualTime.
    return device.session && TMVirtualTime(device.session->handle) > 0;
}

} // namespace

QDateTime MissionWriter::now() const
{
    // m_virtualMs grows by each virtual wait, so computed times advance with waits that took no
    // real time.
    return QDateTime::currentDateTime().addMSecs(m_virtualMs);
}

QDateTime MissionWriter::computerTimeAt(int utcOffsetHours, const QDateTime& now)
{
    // Shifts `now` from its own UTC offset to `utcOffsetHours`. For example, 12:00 at UTC+3 with
    // an offset of 5 gives 12:00 + (18000 − 10800) s = 14:00.
    return now.addSecs(qint64(utcOffsetHours) * 3600 - now.offsetFromUtc());
}

QString MissionWriter::shortIntervalQuestion()
{
    return QStringLiteral("Установка интервала меньше одной минуты приводит к повышенному износу батарейки "
                          "регистратора, что может привести его к быстрому выходу из строя.\n\nДанный случай не "
                          "может считаться гарантийным.\n\nПродолжить?");
}

QDateTime MissionWriter::deviceNow(const TabletDevice& device, bool syncClock, int utcOffsetHours, const QDateTime& now)
{
    // With clock sync, the logger is about to be set to the computer's time at that offset.
    if (syncClock)
        return computerTimeAt(utcOffsetHours, now);
    // A stopped clock stands still, so the time read is still current.
    if (device.canStopClock() && device.isClockStopped())
        return device.deviceTime();
    // Otherwise the time read is advanced by the time since it was read. For example, 10:00:00
    // read at 09:58:00 gives 10:00:30 at 09:58:30.
    return device.deviceTime().addMSecs(device.readTime().msecsTo(now));
}

QString MissionWriter::configuredBackupFolder()
{
    // An empty folder means writeMission skips the backup.
    if (!ProgramSettings().backupBeforeStart())
        return QString();
    QString folder = Settings::instance().autoSaveSettings().path;
    if (folder.isEmpty())
        folder = Settings::homeFolder() + QStringLiteral("/Autosave");
    return folder + QStringLiteral("/backup");
}

bool MissionWriter::holdsSamples(const TabletDevice& device)
{
    return device.missionSampleCount() > 0;
}

QString MissionWriter::successText(const MissionResult& result)
{
    QString text = QStringLiteral("Миссия успешно запущена!\nЖелаем приятной работы!");
    if (!result.backupFile.isEmpty())
        text += QStringLiteral("\nПрежние данные сохранены в файл %1").arg(QDir::toNativeSeparators(result.backupFile));
    return text;
}

MissionResult MissionWriter::fail(MissionResult result, MissionResult::Status status, const QString& error,
                                  DeviceFailure cause)
{
    result.status = status;
    result.error = error;
    if (cause != DeviceFailure::None)
        result.failure = cause;
    // A backup failure leaves the device object's data. Every other failure clears it.
    if (status != MissionResult::BackupFailed)
        m_device.clearData();
    return result;
}

MissionResult::Status MissionWriter::backUp(const MissionSettings& settings, const OneWireSession::Operation& operation,
                                            MissionResult& result)
{
    // Reads repeat until no sample arrives between the read and the register check, up to
    // maxBackupReads.
    for (int read = 1;; ++read) {
        const MissionResult::Status status = readAndSave(settings.backupFolder, operation, result);
        if (status != MissionResult::Started)
            return status;
        // Waits off a minute's turn before the register check and the start that follows.
        waitForSafeSecond(settings);
        // A sample logged since the read is in no file: read again.
        const int saved = m_device.missionSampleCount();
        if (!m_device.readRegisters()) {
            result.failure = m_device.lastFailure();
            result.error = QStringLiteral("Не удалось считать регистратор перед запуском миссии.") + notStarted;
            return MissionResult::ReadFailed;
        }
        // An unchanged count means the saved file holds every sample.
        if (m_device.missionSampleCount() == saved)
            return MissionResult::Started;
        if (read == maxBackupReads) {
            result.error = QStringLiteral("Регистратор записывает новые замеры быстрее, чем их удаётся считать.")
                + notStarted + QStringLiteral("\nОстановите миссию, считайте регистратор и запустите новую миссию.");
            return MissionResult::ReadFailed;
        }
    }
}

MissionResult::Status MissionWriter::readAndSave(const QString& folder, const OneWireSession::Operation& operation,
                                                 MissionResult& result)
{
    FullRead silent;
    // The caller's progress observer, else one that reads silently to the end.
    DeviceLoader::Observer& progress = m_feedback.readProgress ? *m_feedback.readProgress : silent;
    const DeviceLoader::Result read = DeviceLoader::reload(m_device, progress, operation);
    if (!read.done()) {
        result.failure = read.failure;
        result.error = read.status == DeviceLoader::Status::Cancelled
            ? QStringLiteral("Чтение регистратора перед запуском миссии отменено.") + notStarted
            : QStringLiteral("Не удалось считать регистратор перед запуском миссии.") + notStarted;
        return MissionResult::ReadFailed;
    }
    // Started here means "go on": a log without samples needs no file.
    if (!holdsSamples(m_device))
        return MissionResult::Started;
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Не удалось создать папку резервных копий %1.").arg(folder) + notStarted;
        return MissionResult::BackupFailed;
    }
    const TabletDevice_Data snapshot(&m_device);
    // A read repeated because the logger logged meanwhile replaces its own earlier file.
    const QString path = !result.backupFile.isEmpty()
        ? result.backupFile
        : freeFileName(folder, m_device.romString() + now().toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss")),
                       QStringLiteral(".kvl"));
    // A snapshot without a model name is not written.
    const QString error
        = snapshot.modelName().isEmpty() ? QStringLiteral("нет данных регистратора") : m_backup.write(snapshot, path);
    if (!error.isEmpty()) {
        result.error = QStringLiteral("Не удалось сохранить резервную копию данных в файл %1:\n%2").arg(path, error)
            + notStarted;
        return MissionResult::BackupFailed;
    }
    // Recorded so a repeated read overwrites this file rather than creating another.
    result.backupFile = path;
    return MissionResult::Started;
}

void MissionWriter::waitForSafeSecond(const MissionSettings& settings)
{
    const int second = deviceNow(m_device, settings.syncClock, settings.utcOffsetHours, now()).time().second();
    // For example, second 57 waits 5 s and lands past second 2 of the next minute. Second 1 waits
    // 2 s and lands at 3.
    if (second >= 55)
        waitSeconds(62 - second);
    else if (second < 2)
        waitSeconds(2);
}

void MissionWriter::waitSeconds(int seconds)
{
    // "Passed" the target: one millisecond beyond it.
    const int ms = seconds * 1000 + 1;
    // On a virtual line, the device waits, and the offset keeps now() in step.
    if (lineTimeIsVirtual(m_device)) {
        m_device.waitMs(ms);
        m_virtualMs += ms;
        return;
    }
    const QDateTime target = QDateTime::currentDateTime().addMSecs(ms);
    QEventLoop loop;
    // Runs again while any time is left, so a timer that ends early waits out the rest. The event
    // loop keeps serving events meanwhile.
    for (qint64 left = QDateTime::currentDateTime().msecsTo(target); left >= 0;
         left = QDateTime::currentDateTime().msecsTo(target)) {
        QTimer::singleShot(int(left) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool MissionWriter::holdLine(std::optional<OneWireSession::Operation>& own) const
{
    // A held operation is reused. Otherwise the caller's optional owns a new one for the caller's
    // scope.
    if (m_held)
        return m_held->granted();
    return own.emplace(m_device.session).granted();
}

CommandResult MissionWriter::command(const std::function<bool()>& write)
{
    std::optional<OneWireSession::Operation> own;
    // A busy line is refused before `write` runs.
    if (!holdLine(own))
        return {false, DeviceFailure::LineBusy, FailureText::lineBusy()};
    if (write())
        return {};
    // A failed write carries the device's last failure and no text of its own.
    return {false, m_device.lastFailure(), QString()};
}

CommandResult MissionWriter::stop()
{
    return command([this] { return m_device.stopMission(); });
}

CommandResult MissionWriter::setClockStopped(bool stop)
{
    return command([this, stop] { return m_device.setClockStopped(stop); });
}

CommandResult MissionWriter::writeComment(const QString& comment)
{
    QString error;
    CommandResult result = command([this, &comment, &error] {
        error = m_device.writeComment(comment);
        return error.isEmpty();
    });
    // The device's own text replaces the empty one.
    if (!error.isEmpty())
        result.error = error;
    return result;
}

MissionResult MissionWriter::start(const MissionSettings& settings)
{
    // Archived once the logger is done with: nothing may delay the start after the last read.
    const MissionResult result = writeMission(settings);
    // Archiving waits until writeMission has returned, so it cannot delay the start after the last
    // read.
    if (!result.backupFile.isEmpty())
        m_backup.archive(result.backupFile);
    return result;
}

MissionResult MissionWriter::writeMission(const MissionSettings& settings)
{
    MissionResult result;
    std::optional<OneWireSession::Operation> own;
    if (!holdLine(own))
        return fail(result, MissionResult::BackupFailed, FailureText::lineBusy() + notStarted, DeviceFailure::LineBusy);
    // The operation used for the backup read is the one holding the line.
    const OneWireSession::Operation& operation = m_held ? *m_held : *own;
    if (!settings.backupFolder.isEmpty()) {
        const MissionResult::Status status = backUp(settings, operation, result);
        if (status != MissionResult::Started)
            return fail(result, status, result.error);
    }
    if (m_feedback.writing)
        m_feedback.writing();

    // The comment is written only on a writable logger, before the start.
    if (settings.comment && m_device.isWritable()) {
        const QString error = m_device.writeComment(*settings.comment);
        if (!error.isEmpty())
            return fail(result, MissionResult::CommentFailed, error, m_device.lastFailure());
    }

    // Away from the minute's turn, so that the clock and the delay in minutes agree.
    waitForSafeSecond(settings);

    const QDateTime deviceTime = deviceNow(m_device, settings.syncClock, settings.utcOffsetHours, now());
    // The clock is set one second ahead of the computed logger time.
    m_device.setClockSetTime(deviceTime.addSecs(1));
    if (m_device.isLogValid() && settings.delayMinutes) {
        // Minutes become seconds for the delay.
        m_device.setNewStartDelay(*settings.delayMinutes * 60);
    } else if (m_device.isLogValid()) {
        QDateTime start = settings.startImmediately ? deviceTime : settings.start;
        // The start is cut to whole minutes. For example, at 10:00:10 with a chosen start of
        // 10:05:40, the start becomes 10:05:00 and the delay 290 + 1 = 291 s.
        start.setTime(QTime(start.time().hour(), start.time().minute()));
        m_device.setNewStartDelay(int(deviceTime.secsTo(start)) + 1);
    }
    if (m_device.supportsPasswords())
        m_device.setPasswords(settings.readPassword, settings.fullPassword);

    if (!m_device.startMission()) {
        const DeviceFailure cause = m_device.lastFailure();
        return fail(result, MissionResult::WriteFailed,
                    FailureText::of(cause, m_device, QStringLiteral("Ошибка записи на регистратор")), cause);
    }
    // A start the logger took but where no mission runs is reported as NotRunning.
    if (!m_device.isMissionRunning())
        return fail(result, MissionResult::NotRunning, QStringLiteral("Неизвестная ошибка при запуске миссии"));
    return result;
}
