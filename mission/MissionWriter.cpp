#include "mission/MissionWriter.h"

#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "data/SaveFileNames.h"
#include "data/TabletDevice_Data.h"
#include "onewire/DeviceLoader.h"
#include "onewire/OneWireSession.h"
#include "onewire/TMDriver.h"
#include "onewire/TabletDevice.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {

/// Reads on to the end: a backup needs the whole log.
class FullRead : public DeviceLoader::Observer
{
public:
    bool mayContinue() override { return true; }
    void progressed(int, bool) override { }
};

bool lineTimeIsVirtual(const TabletDevice& device)
{
    return device.session && TMVirtualTime(device.session->handle) > 0;
}

} // namespace

QDateTime MissionWriter::now() const
{
    return QDateTime::currentDateTime().addMSecs(m_virtualMs);
}

QDateTime MissionWriter::computerTimeAt(int utcOffsetHours, const QDateTime& now)
{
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
    if (syncClock)
        return computerTimeAt(utcOffsetHours, now);
    if (device.canStopClock() && device.isClockStopped())
        return device.deviceTime();
    return device.deviceTime().addMSecs(device.readTime().msecsTo(now));
}

QString MissionWriter::configuredBackupFolder()
{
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

MissionResult MissionWriter::fail(MissionResult result, MissionResult::Status status, const QString& error)
{
    result.status = status;
    result.error = error;
    if (status != MissionResult::BackupFailed)
        m_device.clearData();
    return result;
}

bool MissionWriter::backUp(const QString& folder, MissionResult& result)
{
    const QString refused = QStringLiteral("\nМиссия не запущена, данные на регистраторе не изменены.");
    // A short read knows the sample count but not the samples.
    if (!m_device.isMemoryComplete()) {
        FullRead observer;
        if (DeviceLoader::load(&m_device, observer) != DeviceLoader::Done) {
            result.error = QStringLiteral("Не удалось считать данные регистратора для резервной копии.") + refused;
            return false;
        }
    }
    if (!holdsSamples(m_device))
        return true;
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Не удалось создать папку резервных копий %1.").arg(folder) + refused;
        return false;
    }
    const TabletDevice_Data snapshot(&m_device);
    const QString base = m_device.romString() + now().toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss"));
    const QString path = freeFileName(folder, base, QStringLiteral(".kvl"));
    const QString error
        = snapshot.modelName().isEmpty() ? QStringLiteral("нет данных регистратора") : snapshot.saveKvl(path);
    if (!error.isEmpty()) {
        result.error
            = QStringLiteral("Не удалось сохранить резервную копию данных в файл %1:\n%2").arg(path, error) + refused;
        return false;
    }
    result.backupFile = path;
    return true;
}

void MissionWriter::waitSeconds(int seconds)
{
    // "Passed" the target: one millisecond beyond it.
    const int ms = seconds * 1000 + 1;
    if (lineTimeIsVirtual(m_device)) {
        m_device.waitMs(ms);
        m_virtualMs += ms;
        return;
    }
    const QDateTime target = QDateTime::currentDateTime().addMSecs(ms);
    QEventLoop loop;
    for (qint64 left = QDateTime::currentDateTime().msecsTo(target); left >= 0;
         left = QDateTime::currentDateTime().msecsTo(target)) {
        QTimer::singleShot(int(left) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

MissionResult MissionWriter::start(const MissionSettings& settings)
{
    MissionResult result;
    if (!settings.backupFolder.isEmpty() && !backUp(settings.backupFolder, result))
        return fail(result, MissionResult::BackupFailed, result.error);

    if (settings.comment && m_device.isWritable()) {
        const QString error = m_device.writeComment(*settings.comment);
        if (!error.isEmpty())
            return fail(result, MissionResult::CommentFailed, error);
    }

    // Away from the minute's turn, so that the clock and the delay in minutes agree.
    const int second = deviceNow(m_device, settings.syncClock, settings.utcOffsetHours, now()).time().second();
    if (second >= 55)
        waitSeconds(62 - second);
    else if (second < 2)
        waitSeconds(2);

    const QDateTime deviceTime = deviceNow(m_device, settings.syncClock, settings.utcOffsetHours, now());
    m_device.setClockSetTime(deviceTime.addSecs(1));
    if (m_device.isLogValid() && settings.delayMinutes) {
        m_device.setNewStartDelay(*settings.delayMinutes * 60);
    } else if (m_device.isLogValid()) {
        QDateTime start = settings.startImmediately ? deviceTime : settings.start;
        start.setTime(QTime(start.time().hour(), start.time().minute()));
        m_device.setNewStartDelay(int(deviceTime.secsTo(start)) + 1);
    }
    if (m_device.supportsPasswords())
        m_device.setPasswords(settings.readPassword, settings.fullPassword);

    const bool passwordSuspected = m_device.supportsPasswords() && m_device.isPasswordEnabled();
    if (!m_device.startMission()) {
        return fail(result, MissionResult::WriteFailed,
                    passwordSuspected ? QStringLiteral("Ошибка: Возможно защищено паролем")
                                      : QStringLiteral("Ошибка записи на регистратор"));
    }
    if (!m_device.isMissionRunning())
        return fail(result, MissionResult::NotRunning, QStringLiteral("Неизвестная ошибка при запуске миссии"));
    return result;
}
