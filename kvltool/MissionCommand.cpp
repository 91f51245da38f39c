#include "kvltool/MissionCommand.h"

#include "core/InputFile.h"
#include "core/LocalPath.h"
#include "core/Settings.h"
#include "kvltool/MissionPasswords.h"
#include "onewire/FailureText.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"

#include <QRegularExpression>

namespace {

const QString dateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm");

/// The "write failed" text of a command refused with `cause`, as the logger view words it.
QString refusedText(const TabletDevice& device, DeviceFailure cause)
{
    return FailureText::of(cause, device, QStringLiteral("Ошибка записи на регистратор"));
}

/// `text` as a number within [min, max]; nullopt when it is not one.
std::optional<double> number(const QString& text, double min, double max)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

int MissionCommand::run(const QStringList& arguments)
{
    const QString command = m_operation == Start ? QStringLiteral("start")
        : m_operation == Stop                    ? QStringLiteral("stop")
                                                 : QStringLiteral("store");
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("port"));
    const QCommandLineOption rom(QStringLiteral("rom"), QString(), QStringLiteral("romhex"));
    const QCommandLineOption passwords(QStringLiteral("passwords"), QString(), QStringLiteral("file"));
    const QCommandLineOption all(QStringLiteral("all"));
    parser.addOptions({port, rom, passwords, all});
    if (m_operation == Start)
        addStartOptions(parser);
    if (!parse(parser, command, arguments))
        return BadArguments;
    if (!parser.positionalArguments().isEmpty())
        return badArguments(QStringLiteral("%1 takes no file names").arg(command));
    // An empty shell variable must not turn into "every logger": that takes --all.
    if (parser.isSet(rom) == parser.isSet(all))
        return badArguments(QStringLiteral("give --rom ROMHEX for one logger or --all for every logger on the line"));
    if (parser.isSet(rom)
        && !QRegularExpression(QStringLiteral("\\A[0-9A-Fa-f]{16}\\z")).match(parser.value(rom)).hasMatch())
        return badArguments(QStringLiteral("--rom needs the logger's 16 hexadecimal digits"));
    const QString portError = choosePort(parser, port);
    if (!portError.isEmpty())
        return badArguments(portError);
    if (parser.isSet(passwords)) {
        const QString error = readPasswords(parser.value(passwords));
        if (!error.isEmpty())
            return badArguments(error);
    }
    if (m_operation == Start) {
        const QString error = readStartOptions(parser, &m_plan);
        if (!error.isEmpty())
            return badArguments(error);
    }

    // The access password stays in this process's memory, as the window keeps it.
    Settings::instance().setPassword(m_accessPassword.isEmpty()
                                         ? std::nullopt
                                         : std::optional<QByteArray>(TabletDevice::passwordBytes(m_accessPassword)));
    OneWireSession session(adapterSource());
    if (!openLine(session))
        return Failure;
    const QString wanted = parser.value(rom).toUpper();
    bool allDone = true;
    bool found = false;
    for (int i = 0; i < session.deviceCount(); ++i) {
        TabletDevice& device = *session.device(i);
        if (parser.isSet(rom) && device.romString() != wanted)
            continue;
        found = true;
        QString text;
        allDone = process(device, &text) && allDone;
        m_out << device.romString() << " (" << device.modelName() << "): " << text << '\n';
        m_out.flush();
        device.clearData();
    }
    if (!found) {
        m_err << "kvltool: no logger " << wanted << " on the line\n";
        m_err.flush();
        return Failure;
    }
    return allDone ? Success : Failure;
}

QString MissionCommand::readPasswords(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("--passwords needs a file name, or - for standard input");
    // Read whole and only from a regular file or standard input: a cut file would give the
    // logger other passwords than the ones the user keeps.
    const InputFile file = name == QLatin1String("-") ? InputFile::readStandardInput(MissionPasswords::maxFileSize)
                                                      : InputFile::read(name, MissionPasswords::maxFileSize);
    if (!file.ok())
        return QStringLiteral("the password file %1: %2")
            .arg(LocalPath::shown(name), file.reason(MissionPasswords::maxFileSize));
    MissionPasswords parsed;
    QString error;
    if (!MissionPasswords::parse(file.bytes, &parsed, &error))
        return error;
    if (parsed.hasMissionPasswords && m_operation != Start)
        return QStringLiteral("read= and full= set the passwords of a new mission: only start takes them");
    m_accessPassword = parsed.access;
    m_plan.writer.readPassword = parsed.read;
    m_plan.writer.fullPassword = parsed.full;
    return QString();
}

void MissionCommand::addStartOptions(QCommandLineParser& parser)
{
    for (const char* name :
         {"interval", "delay", "at", "channels", "low", "high", "humidity-low", "humidity-high", "comment"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : {"rollover", "high-resolution", "no-sync-clock", "no-backup"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
}

QString MissionCommand::readStartOptions(const QCommandLineParser& parser, MissionPlan* plan)
{
    const auto value = [&parser](const char* name) { return parser.value(QString::fromLatin1(name)); };
    const auto isSet = [&parser](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

    if (isSet("interval")) {
        bool ok = false;
        plan->intervalSeconds = value("interval").toInt(&ok);
        if (!ok || plan->intervalSeconds < 1)
            return QStringLiteral("--interval needs a number of seconds above 0");
    }
    if (isSet("delay") && isSet("at"))
        return QStringLiteral("give --delay or --at, not both");
    if (isSet("delay")) {
        bool ok = false;
        const int minutes = value("delay").toInt(&ok);
        if (!ok || minutes < 0)
            return QStringLiteral("--delay needs a number of minutes, 0 or more");
        plan->writer.delayMinutes = minutes;
    }
    if (isSet("at")) {
        plan->writer.start = QDateTime::fromString(value("at"), dateTimeFormat);
        if (!plan->writer.start.isValid())
            return QStringLiteral("--at needs a logger time as yyyy-MM-ddTHH:mm");
        plan->writer.startImmediately = false;
    }
    if (isSet("channels")) {
        // In the order of TabletDevice::ChannelMode.
        const QStringList names = {QStringLiteral("both"), QStringLiteral("temperature"), QStringLiteral("humidity")};
        const int mode = int(names.indexOf(value("channels")));
        if (mode < 0)
            return QStringLiteral("--channels takes temperature, humidity or both");
        plan->channelMode = TabletDevice::ChannelMode(mode);
    }
    if (isSet("high-resolution")) {
        plan->temperatureHighResolution = true;
        plan->humidityHighResolution = true;
    }
    if (isSet("rollover"))
        plan->rollover = true;
    const struct
    {
        const char* name;
        std::optional<double>* target;
        double min, max;
    } thresholds[] = {{"low", &plan->temperature.low, -273.15, 1000.0},
                      {"high", &plan->temperature.high, -273.15, 1000.0},
                      {"humidity-low", &plan->humidity.low, 0.0, 100.0},
                      {"humidity-high", &plan->humidity.high, 0.0, 100.0}};
    for (const auto& threshold : thresholds) {
        if (!isSet(threshold.name))
            continue;
        *threshold.target = number(value(threshold.name), threshold.min, threshold.max);
        if (!*threshold.target)
            return QStringLiteral("--%1 needs a number from %2 to %3")
                .arg(QString::fromLatin1(threshold.name))
                .arg(threshold.min)
                .arg(threshold.max);
    }
    if (isSet("comment"))
        plan->writer.comment = value("comment");
    plan->writer.syncClock = !isSet("no-sync-clock");
    plan->writer.utcOffsetHours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    if (!isSet("no-backup"))
        plan->writer.backupFolder = MissionWriter::configuredBackupFolder();
    return QString();
}

bool MissionCommand::process(TabletDevice& device, QString* text)
{
    // A line fault is named as such; only answers that fail their check point at a password.
    if (!device.readIdentity()) {
        const QString fault = lineFault(device);
        *text = fault.isEmpty() ? FailureText::passwordSuspected()
                                : QStringLiteral("Ошибка связи с регистратором (%1)").arg(fault);
        return false;
    }
    if (!device.attachSettingsPasswords()) {
        *text = QStringLiteral("Ошибка программирования: Возможно защищено паролем");
        return false;
    }
    if (!device.readRegisters()) {
        const QString fault = lineFault(device);
        *text = fault.isEmpty() ? QStringLiteral("Ошибка чтения!") : QStringLiteral("Ошибка чтения! (%1)").arg(fault);
        return false;
    }
    switch (m_operation) {
    case Start:
        return startMission(device, text);
    case Stop: {
        const CommandResult stopped = MissionWriter(device).stop();
        if (!stopped.ok) {
            *text = refusedText(device, stopped.failure);
            return false;
        }
        *text = QStringLiteral("Миссия остановлена");
        return true;
    }
    case Store: {
        if (!device.canStopClock()) {
            *text = QStringLiteral("Регистратор не поддерживает консервацию");
            return false;
        }
        const CommandResult stored = MissionWriter(device).setClockStopped(true);
        if (!stored.ok) {
            *text = refusedText(device, stored.failure);
            return false;
        }
        *text = QStringLiteral("Консервация выполнена");
        return true;
    }
    }
    return false;
}

bool MissionCommand::startMission(TabletDevice& device, QString* text)
{
    const QStringList refusals = m_plan.apply(device, QDateTime::currentDateTime(), MissionPlan::AtFirstRefusal);
    if (!refusals.isEmpty()) {
        *text = refusals.first();
        return false;
    }
    // Said before the writes, so the user sees what the logger will hold.
    const QString adjusted = m_plan.adjustedLimitsText(device);
    if (!adjusted.isEmpty()) {
        m_out << device.romString() << " (" << device.modelName() << "): " << adjusted << '\n';
        m_out.flush();
    }
    const MissionResult result = MissionWriter(device).start(m_plan.writer);
    if (!result.ok()) {
        *text = result.error;
        return false;
    }
    *text = QStringLiteral("Миссия запущена");
    if (!result.backupFile.isEmpty())
        *text += QStringLiteral("; прежние данные сохранены в файл %1").arg(result.backupFile);
    return true;
}
