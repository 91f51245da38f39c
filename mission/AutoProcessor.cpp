#include "mission/AutoProcessor.h"

#include "data/SaveFileNames.h"
#include "data/TabletDevice_Data.h"
#include "onewire/DeviceLoader.h"
#include "onewire/TabletDevice.h"
#include "mission/MissionWriter.h"
#include "report/SnapshotReport.h"

#include <QDir>
#include <memory>

namespace {

const QString kWritingText = QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите");

/// Thresholds in the range's units as the raw threshold codes of that range.
TabletDevice::Thresholds rawThresholds(const TabletDevice::Range& range, double low, double high)
{
    if (!range.toRaw)
        return {};
    return {range.toRaw(low) >> range.thresholdShift, range.toRaw(high) >> range.thresholdShift};
}

} // namespace

AutoProcessor::AutoProcessor(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks))
{
}

void AutoProcessor::setSettings(const AutoProgSettings& prog, const AutoSaveSettings& save)
{
    prog_ = prog;
    save_ = save;
}

QString AutoProcessor::saveInfoText(const AutoSaveSettings& save)
{
    QString text = QStringLiteral("Сохранение в формате:");
    if (save.saveKvl)
        text += QStringLiteral(" KVL");
    if (save.savePdf)
        text += QStringLiteral(" PDF");
    if (save.saveCsv)
        text += QStringLiteral(" CSV");
    if (!save.saveKvl && !save.savePdf && !save.saveCsv)
        text += QStringLiteral(" Не выбрано");
    return text;
}

QString AutoProcessor::progInfoText(int progMode)
{
    switch (progMode) {
    case ProgNone: return QStringLiteral("Режим программирования: Не выбрано");
    case ProgStart: return QStringLiteral("Режим программирования: Запуск новой миссии");
    case ProgStop: return QStringLiteral("Режим программирования: Останов миссии");
    case ProgStorage: return QStringLiteral("Режим программирования: Консервация");
    default: return QStringLiteral("Режим программирования: <Имя операции не назначено>");
    }
}

void AutoProcessor::processDevice(TabletDevice* device)
{
    if (!device || device_)
        return;
    device_ = device;
    result_ = ResultNone;
    if (!read() || !save()) {
        result_ = ResultFailure;
        finish();
        return;
    }
    result_ = ResultSuccess;
    if (program())
        finish();
}

void AutoProcessor::addRow(const QString& status)
{
    emit rowAdded(device_->modelName(), device_->romString(), status);
}

void AutoProcessor::fail(const QString& status)
{
    result_ = ResultFailure;
    addRow(status);
}

bool AutoProcessor::read()
{
    if (anyFormat()) {
        switch (DeviceLoader::Result(hooks_.loadDevice(device_))) {
        case DeviceLoader::Done: return true;
        case DeviceLoader::IdentityFailed: addRow(QStringLiteral("Ошибка! Возможно регистратор защищён паролем")); return false;
        case DeviceLoader::MemoryFailed: addRow(QStringLiteral("Ошибка чтения!")); return false;
        case DeviceLoader::Cancelled: addRow(QStringLiteral("Чтение было отменено")); return false;
        default: addRow(QStringLiteral("Внутренняя программная ошибка!")); return false;
        }
    }
    if (prog_.progMode <= ProgNone) {
        addRow(QStringLiteral("Задача обработки не назначена"));
        return false;
    }
    hooks_.showWaitText(QStringLiteral("Идёт обработка регистратора..."));
    if (device_->isMemoryComplete()) {
        hooks_.hideWaitText();
        return true;
    }
    if (!device_->readIdentity()) {
        hooks_.hideWaitText();
        addRow(QStringLiteral("Ошибка: Возможно защищено паролем"));
        return false;
    }
    const bool registersRead = device_->readRegisters();
    hooks_.hideWaitText();
    if (!registersRead)
        addRow(QStringLiteral("Ошибка чтения!"));
    return registersRead;
}

bool AutoProcessor::save()
{
    if (!anyFormat())
        return true;
    const auto snapshot = std::make_unique<TabletDevice_Data>(device_);
    if (snapshot->modelName().isEmpty()) {
        addRow(QStringLiteral("Внутренняя программная ошибка!"));
        return false;
    }
    if (!QDir().mkpath(save_.path)) {
        addRow(QStringLiteral("Ошибка при создании пути"));
        return false;
    }
    const QString base = autosaveBaseName(*snapshot);
    struct Format {
        bool on;
        const char* extension;
        const char* name;
        std::function<QString(const QString&)> write;
    };
    const Format formats[] = {
        {save_.saveKvl, ".kvl", "KVL", [&](const QString& path) { return snapshot->saveKvl(path); }},
        {save_.savePdf, ".pdf", "PDF", [&](const QString& path) { return savePdf(*snapshot, path); }},
        {save_.saveCsv, ".csv", "CSV", [&](const QString& path) { return snapshot->saveCsv(path); }},
    };
    bool saved = true;
    for (const Format& format : formats) {
        if (!format.on)
            continue;
        const QString path = freeFileName(save_.path, base, QLatin1String(format.extension));
        // A later format is still written after an earlier one failed.
        if (format.write(path).isEmpty()) {
            addRow(QStringLiteral("Сохранено в формате %1").arg(QLatin1String(format.name)));
        } else {
            addRow(QStringLiteral("Ошибка сохранения %1").arg(QLatin1String(format.name)));
            saved = false;
        }
    }
    return saved;
}

bool AutoProcessor::program()
{
    if (!device_->attachSettingsPasswords()) {
        fail(QStringLiteral("Ошибка программирования: Возможно защищено паролем"));
        return true;
    }
    switch (prog_.progMode) {
    case ProgNone: return true;
    case ProgStart:
        if (device_->isWritable() && prog_.commentMode == CommentAsk) {
            hooks_.askComment(device_);
            return false;
        }
        startMission(nullptr);
        return true;
    case ProgStop: stopMission(); return true;
    case ProgStorage: storeDevice(); return true;
    default: fail(QStringLiteral("Внутренняя программная ошибка!")); return true;
    }
}

void AutoProcessor::executeProgramming(const QString& comment)
{
    if (!device_)
        return;
    startMission(&comment);
    finish();
}

void AutoProcessor::cancelProgramming()
{
    if (!device_)
        return;
    fail(QStringLiteral("Прервано пользователем"));
    finish();
}

QString AutoProcessor::writeRefusedText() const
{
    return device_->supportsPasswords() && device_->isPasswordEnabled()
        ? QStringLiteral("Ошибка: Возможно защищено паролем")
        : QStringLiteral("Ошибка записи на регистратор");
}

void AutoProcessor::startMission(const QString* enteredComment)
{
    if (prog_.progMode != ProgStart) {
        fail(QStringLiteral("Внутренняя ошибка программы"));
        return;
    }
    if (prog_.temperatureMode == 0)
        device_->setNewChannelMode(2);
    else
        device_->setNewChannelMode(prog_.humidityMode == 0 ? 1 : 0);
    // The logger's own limits apply: texts about clamped thresholds and intervals are not shown.
    if (device_->newLogsTemperature()) {
        device_->setNewTemperatureHighResolution(prog_.temperatureMode > 1);
        device_->setNewTemperatureThresholds(
            rawThresholds(device_->newTemperatureRange(), prog_.temperatureLow, prog_.temperatureHigh));
    }
    if (device_->newLogsHumidity()) {
        device_->setNewHumidityHighResolution(prog_.humidityMode > 1);
        device_->setNewHumidityThresholds(
            rawThresholds(device_->newHumidityRange(), prog_.humidityLow, prog_.humidityHigh));
    }
    device_->setNewSecondsSampling(true);
    if (device_->maxSampleInterval() < prog_.intervalSeconds)
        device_->setNewSecondsSampling(false);
    device_->setNewSampleInterval(prog_.intervalSeconds);
    device_->setNewRollover(prog_.rollover);

    MissionSettings settings;
    settings.syncClock = prog_.syncClock;
    settings.utcOffsetHours = prog_.utcOffsetHours;
    settings.startImmediately = prog_.startImmediately;
    settings.start = prog_.startDateTime;
    if (device_->isWritable() && prog_.commentMode != CommentKeep) {
        const QString text = prog_.commentMode == CommentAsk && enteredComment ? *enteredComment : prog_.commentText;
        settings.comment = text.left(device_->maxCommentLength());
    }
    settings.backupFolder = MissionWriter::configuredBackupFolder();

    hooks_.showWaitText(kWritingText);
    const MissionResult result = MissionWriter(*device_).start(settings);
    hooks_.hideWaitText();
    switch (result.status) {
    case MissionResult::Started:
        result_ = ResultSuccess;
        addRow(QStringLiteral("Миссия запущена"));
        if (!result.backupFile.isEmpty())
            addRow(QStringLiteral("Прежние данные сохранены в файл %1").arg(QDir::toNativeSeparators(result.backupFile)));
        break;
    case MissionResult::BackupFailed: fail(result.error); break;
    case MissionResult::CommentFailed: fail(QStringLiteral("Ошибка записи на регистратор")); break;
    case MissionResult::WriteFailed: fail(writeRefusedText()); break;
    case MissionResult::NotRunning: fail(QStringLiteral("Неизвестная ошибка при работе с регистратором")); break;
    }
}

void AutoProcessor::stopMission()
{
    hooks_.showWaitText(kWritingText);
    const bool stopped = device_->stopMission();
    hooks_.hideWaitText();
    if (stopped) {
        result_ = ResultSuccess;
        addRow(QStringLiteral("Миссия остановлена"));
    } else {
        fail(writeRefusedText());
    }
}

void AutoProcessor::storeDevice()
{
    hooks_.showWaitText(kWritingText);
    if (!device_->canStopClock()) {
        hooks_.hideWaitText();
        fail(QStringLiteral("Регистратор не поддерживает консервацию"));
        return;
    }
    const bool stored = device_->setClockStopped(true);
    hooks_.hideWaitText();
    if (stored) {
        result_ = ResultSuccess;
        addRow(QStringLiteral("Консервация выполнена"));
    } else {
        fail(writeRefusedText());
    }
}

void AutoProcessor::finish()
{
    TabletDevice* device = device_;
    const bool success = result_ == ResultSuccess;
    device->clearData();
    device_ = nullptr;
    result_ = ResultNone;
    emit deviceFinished(success);
}
