// The same new-mission choices through the wizard's page flow, kvltool's options and the
// automatic-processing preset: one plan gives the same next-mission settings and the same
// refusals on every path. Rows marked "before:" pin a case where a path used to behave apart.
#include "core/AutoProgSettings.h"
#include "kvltool/MissionCommand.h"
#include "mission/AutoProcessor.h"
#include "mission/MissionFlow.h"
#include "mission/MissionPlan.h"
#include "tests/support/FakeLogger.h"

#include <QCommandLineParser>
#include <QtTest>

namespace {

/// A logger with a DS1923's choices in miniature whose next-mission settings are plain values:
/// `settings()` is what a start would write.
class PlanLogger : public FakeLogger
{
public:
    bool modes = true;
    bool secondsSampling = true;
    bool takesRollover = true;

    QString settings() const
    {
        const auto pair = [](const Thresholds& t) { return QStringLiteral("%1..%2").arg(t.low).arg(t.high); };
        return QStringLiteral("mode %1, T %2 %3, H %4 %5, %6 %7 s, rollover %8, delay %9")
            .arg(m_mode)
            .arg(m_temperatureHigh)
            .arg(pair(m_temperature))
            .arg(m_humidityHigh)
            .arg(pair(m_humidity))
            .arg(m_seconds ? QStringLiteral("seconds") : QStringLiteral("minutes"))
            .arg(m_interval)
            .arg(m_rollover)
            .arg(m_delay);
    }

    const QStringList& channelModeNames() const override
    {
        static const QStringList names{QStringLiteral("both"), QStringLiteral("temperature"),
                                       QStringLiteral("humidity")};
        static const QStringList none;
        return modes ? names : none;
    }
    int newChannelMode() const override { return m_mode; }
    void setNewChannelMode(int index) override
    {
        if (index >= 0 && index < channelModeNames().size())
            m_mode = index;
    }
    bool newLogsTemperature() const override { return m_mode != 2; }
    bool newLogsHumidity() const override { return modes && m_mode != 1; }
    const QStringList& temperatureResolutionNames() const override { return resolutions(); }
    const QStringList& humidityResolutionNames() const override { return resolutions(); }
    bool newTemperatureHighResolution() const override { return m_temperatureHigh; }
    void setNewTemperatureHighResolution(int index) override { m_temperatureHigh = index == 1; }
    bool newHumidityHighResolution() const override { return m_humidityHigh; }
    void setNewHumidityHighResolution(int index) override { m_humidityHigh = index == 1; }
    const Range& newTemperatureRange() const override { return fields.temperatureRange; }
    const Range& newHumidityRange() const override { return fields.humidityRange; }
    Thresholds newTemperatureThresholds() const override { return m_temperature; }
    Thresholds newHumidityThresholds() const override { return m_humidity; }
    QString setNewTemperatureThresholds(const Thresholds& pair) override
    {
        return setPair(pair, fields.temperatureRange, m_temperature);
    }
    QString setNewHumidityThresholds(const Thresholds& pair) override
    {
        return setPair(pair, fields.humidityRange, m_humidity);
    }
    const QStringList& samplingModeNames() const override
    {
        static const QStringList names{QStringLiteral("seconds"), QStringLiteral("minutes")};
        static const QStringList none;
        return secondsSampling ? names : none;
    }
    bool newSecondsSampling() const override { return m_seconds; }
    void setNewSecondsSampling(int mode) override { m_seconds = mode != 0; }
    int maxSampleInterval() const override { return m_seconds ? 16383 : 982980; }
    int newSampleInterval() const override { return m_interval; }
    QString setNewSampleInterval(int seconds) override
    {
        m_interval = seconds;
        if (seconds < 1 || seconds > maxSampleInterval())
            return QStringLiteral("Интервал измерений вне диапазона");
        return !m_seconds && seconds % 60 ? QStringLiteral("Интервал измерений не должен содержать секунды")
                                          : QString();
    }
    int maxStartDelay() const override { return 65533 * 60; }
    QString setNewStartDelay(int seconds) override
    {
        m_delay = seconds;
        return seconds < 0 || seconds > maxStartDelay() ? QStringLiteral("Задержка вне диапазона") : QString();
    }
    bool newRollover() const override { return m_rollover; }
    bool setNewRollover(bool on) override
    {
        if (on && !takesRollover)
            return false;
        m_rollover = on;
        return true;
    }
    int maxCommentLength() const override { return 16; }

private:
    static const QStringList& resolutions()
    {
        static const QStringList names{QStringLiteral("8 бит"), QStringLiteral("16 бит")};
        return names;
    }
    static QString setPair(const Thresholds& pair, const Range& range, Thresholds& stored)
    {
        stored = pair;
        if (pair.low < range.rawMin || pair.low > range.rawMax || pair.high < range.rawMin || pair.high > range.rawMax)
            return QStringLiteral("Порог за пределами измерения");
        return pair.low < pair.high ? QString() : QStringLiteral("Нижний порог должен быть меньше верхнего порога");
    }

    int m_mode = 0;
    bool m_temperatureHigh = false;
    bool m_humidityHigh = false;
    Thresholds m_temperature{84, 140};
    Thresholds m_humidity{200, 800};
    bool m_seconds = false;
    int m_interval = 600;
    bool m_rollover = false;
    int m_delay = 0;
};

/// One mission as a user would choose it on any path.
struct Choices
{
    int channels = 0; // 0 both, 1 temperature only, 2 humidity only
    bool highResolution = false;
    double low = 2.0, high = 8.0, humidityLow = 20.0, humidityHigh = 80.0;
    int interval = 600;
    bool rollover = false;
    /// Minutes from now to a delayed start; none: at once.
    std::optional<int> startInMinutes;
    QString comment;
};

/// What one path made of the choices: its refusal (a question's first line counts as one) and
/// the next-mission settings the device was left with.
struct Outcome
{
    QStringList refusals;
    QString settings;
};

QDateTime startOf(const Choices& c, const QDateTime& now)
{
    if (!c.startInMinutes)
        return QDateTime();
    const QDateTime start = now.addSecs(qint64(*c.startInMinutes) * 60);
    return QDateTime(start.date(), QTime(start.time().hour(), start.time().minute()));
}

/// The wizard: each page's choice goes into the plan as its widgets would put it, then the flow
/// checks the page; the user answers no to a question.
Outcome throughWizard(const Choices& c, const QDateTime& now, PlanLogger& device)
{
    MissionPlan plan;
    if (!device.channelModeNames().isEmpty())
        plan.channelMode = TabletDevice::ChannelMode(c.channels);
    plan.temperatureHighResolution = c.highResolution;
    plan.humidityHighResolution = c.highResolution;
    plan.intervalSeconds = c.interval;
    plan.rollover = c.rollover;
    plan.writer.startImmediately = !c.startInMinutes;
    plan.writer.start = startOf(c, now);
    plan.writer.utcOffsetHours = now.offsetFromUtc() / 3600;
    plan.writer.comment = c.comment;
    const auto positions = [](const TabletDevice::Range& range, double low, double high) {
        // The scroll bars hold only codes of the range.
        return TabletDevice::Thresholds{std::clamp(range.thresholdCode(low, true), range.rawMin, range.rawMax),
                                        std::clamp(range.thresholdCode(high, false), range.rawMin, range.rawMax)};
    };
    const MissionFlow flow(device, false);
    Outcome outcome;
    for (int page = MissionFlow::PageClock; page < MissionFlow::PageEnd; page = flow.next(page, plan)) {
        if (page == MissionFlow::PageTemperatureAlarm)
            plan.temperature.positions = positions(device.newTemperatureRange(), c.low, c.high);
        if (page == MissionFlow::PageHumidityAlarm)
            plan.humidity.positions = positions(device.newHumidityRange(), c.humidityLow, c.humidityHigh);
        const MissionFlow::Check check = flow.check(page, plan, now);
        if (check.outcome != MissionFlow::Check::Pass) {
            outcome.refusals << check.text.section(QLatin1Char('\n'), 0, 0);
            break;
        }
    }
    outcome.settings = device.settings();
    return outcome;
}

Outcome throughKvlTool(const Choices& c, const QDateTime& now, PlanLogger& device)
{
    QStringList arguments{
        QStringLiteral("start"),
        QStringLiteral("--channels"),
        QStringList{QStringLiteral("both"), QStringLiteral("temperature"), QStringLiteral("humidity")}.at(c.channels),
        QStringLiteral("--low"),
        QString::number(c.low),
        QStringLiteral("--high"),
        QString::number(c.high),
        QStringLiteral("--humidity-low"),
        QString::number(c.humidityLow),
        QStringLiteral("--humidity-high"),
        QString::number(c.humidityHigh),
        QStringLiteral("--interval"),
        QString::number(c.interval)};
    if (c.highResolution)
        arguments << QStringLiteral("--high-resolution");
    if (c.rollover)
        arguments << QStringLiteral("--rollover");
    if (c.startInMinutes)
        arguments << QStringLiteral("--at") << startOf(c, now).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    if (!c.comment.isEmpty())
        arguments << QStringLiteral("--comment") << c.comment;
    QCommandLineParser parser;
    MissionCommand::addStartOptions(parser);
    MissionPlan plan;
    if (!parser.parse(arguments) || !MissionCommand::readStartOptions(parser, &plan).isEmpty())
        qFatal("kvltool refused the test's options");
    return {plan.apply(device, now, MissionPlan::AtFirstRefusal), device.settings()};
}

Outcome throughAutomaticProcessing(const Choices& c, const QDateTime& now, PlanLogger& device)
{
    AutoProgSettings prog;
    prog.progMode = AutoProcessor::ProgStart;
    const int resolution = c.highResolution ? 2 : 1;
    prog.temperatureMode = c.channels == 2 ? 0 : resolution;
    prog.humidityMode = c.channels == 1 ? 0 : resolution;
    prog.temperatureLow = c.low;
    prog.temperatureHigh = c.high;
    prog.humidityLow = c.humidityLow;
    prog.humidityHigh = c.humidityHigh;
    prog.intervalSeconds = c.interval;
    prog.rollover = c.rollover;
    prog.utcOffsetHours = now.offsetFromUtc() / 3600;
    prog.startImmediately = !c.startInMinutes;
    prog.startDateTime = startOf(c, now);
    prog.commentMode = c.comment.isEmpty() ? AutoProcessor::CommentKeep : AutoProcessor::CommentFixed;
    prog.commentText = c.comment;
    const MissionPlan plan = AutoProcessor::missionPlan(prog, device, nullptr);
    return {plan.apply(device, now, MissionPlan::Never), device.settings()};
}

} // namespace

Q_DECLARE_METATYPE(Choices)

class tst_MissionPlan : public QObject
{
    Q_OBJECT
private slots:
    void everyPathTheSame_data();
    void everyPathTheSame();
    void wizardPages_data();
    void wizardPages();
};

void tst_MissionPlan::everyPathTheSame_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<bool>("temperatureOnly");
    QTest::addColumn<bool>("secondsSampling");
    QTest::addColumn<bool>("takesRollover");
    QTest::addColumn<QString>("refusal");
    // Automatic processing keeps going after a refusal (the logger's own limits apply) but meets
    // the same ones; a comment too long is cut by automatic processing, refused by the others.
    QTest::addColumn<QStringList>("automaticRefusals");
    QTest::addColumn<QString>("settings"); // after a start every path would make

    const auto row = [](const char* name) { return &QTest::newRow(name); };
    Choices both;
    both.channels = 0;
    both.highResolution = true;
    both.rollover = true;
    *row("both quantities, high resolution, ring buffer")
        << both << false << true << true << QString() << QStringList()
        << "mode 0, T 1 84..96, H 1 200..800, seconds 600 s, rollover 1, delay 0";

    Choices temperature;
    temperature.channels = 1;
    temperature.low = -5.0;
    temperature.high = 30.5;
    temperature.interval = 3600;
    *row("temperature-only logger") << temperature << true << true << true << QString() << QStringList()
                                    << "mode 0, T 0 70..141, H 0 200..800, seconds 3600 s, rollover 0, delay 0";

    // before: automatic processing left seconds sampling on without a sampling mode.
    *row("before: no sampling mode counts in minutes")
        << temperature << true << false << true << QString() << QStringList()
        << "mode 0, T 0 70..141, H 0 200..800, minutes 3600 s, rollover 0, delay 0";

    // before: automatic processing wrote crossed limits without a word; it still goes on.
    Choices crossed = temperature;
    crossed.low = 30.0;
    crossed.high = 10.0;
    const QString crossedText = QStringLiteral("Нижний порог должен быть меньше верхнего порога");
    *row("before: crossed limits") << crossed << true << true << true << crossedText << QStringList{crossedText}
                                   << QString();

    // before: automatic processing ignored what the logger could not take; it still does.
    Choices ring = temperature;
    ring.rollover = true;
    const QString ringText = QStringLiteral("Выбранный режим буфера не поддерживается данным регистратором");
    *row("before: ring buffer the logger lacks")
        << ring << true << true << false << ringText << QStringList{ringText} << QString();

    Choices odd = temperature;
    odd.interval = 20000;
    const QString oddText = QStringLiteral("Интервал измерений не должен содержать секунды");
    *row("before: interval the logger refuses")
        << odd << true << true << true << oddText << QStringList{oddText} << QString();

    Choices tooLate = temperature;
    tooLate.startInMinutes = 65533 + 2;
    const QString tooLateText = QStringLiteral("Слишком большая задержка. Максимальная отсрочка начала измерений: ");
    *row("before: start beyond the longest delay")
        << tooLate << true << true << true << tooLateText << QStringList{tooLateText} << QString();

    Choices past = temperature;
    past.startInMinutes = -120;
    const QString pastText = QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты.");
    *row("start in the past: the wizard asks, kvltool refuses")
        << past << true << true << true << pastText << QStringList{pastText} << QString();

    Choices comment = temperature;
    comment.comment = QStringLiteral("Склад номер семнадцать");
    *row("comment longer than the logger's: cut by automatic processing")
        << comment << true << true << true << QStringLiteral("Максимально допустимый размер комментария: 16")
        << QStringList() << QString();
}

void tst_MissionPlan::everyPathTheSame()
{
    QFETCH(Choices, choices);
    QFETCH(bool, temperatureOnly);
    QFETCH(bool, secondsSampling);
    QFETCH(bool, takesRollover);
    QFETCH(QString, refusal);
    QFETCH(QStringList, automaticRefusals);
    QFETCH(QString, settings);
    const QDateTime now = QDateTime::currentDateTime();
    const auto logger = [&] {
        auto device = std::make_unique<PlanLogger>();
        device->modes = !temperatureOnly;
        device->secondsSampling = secondsSampling;
        device->takesRollover = takesRollover;
        return device;
    };
    const auto wizardDevice = logger(), toolDevice = logger(), automaticDevice = logger();
    const Outcome wizard = throughWizard(choices, now, *wizardDevice);
    const Outcome tool = throughKvlTool(choices, now, *toolDevice);
    const Outcome automatic = throughAutomaticProcessing(choices, now, *automaticDevice);

    // The wizard and kvltool stop at the first refusal (the wizard's question answered no).
    QCOMPARE(tool.refusals.size(), refusal.isEmpty() ? 0 : 1);
    QVERIFY2(tool.refusals.value(0).startsWith(refusal), qPrintable(tool.refusals.value(0)));
    QCOMPARE(wizard.refusals, tool.refusals);
    QCOMPARE(automatic.refusals.size(), automaticRefusals.size());
    for (int i = 0; i < automaticRefusals.size(); ++i)
        QVERIFY2(automatic.refusals.at(i).startsWith(automaticRefusals.at(i)), qPrintable(automatic.refusals.at(i)));

    QCOMPARE(wizard.settings, tool.settings);
    if (automaticRefusals.isEmpty() || refusal.isEmpty())
        QCOMPARE(automatic.settings, tool.settings);
    if (!settings.isEmpty())
        QCOMPARE(tool.settings, settings);
}

// Which pages a logger gets, and where the buttons lead, without a window.
void tst_MissionPlan::wizardPages_data()
{
    QTest::addColumn<bool>("temperatureOnly");
    QTest::addColumn<bool>("logValid");
    QTest::addColumn<bool>("passwords");
    QTest::addColumn<bool>("writePassword");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("both quantities, no passwords")
        << false << true << false << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
    QTest::newRow("temperature only: the mode page for its resolution")
        << true << true << false << false << QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 11};
    QTest::newRow("no valid log: no log pages") << true << false << false << false << QList<int>{0, 1, 2, 8, 11};
    QTest::newRow("write password unchecked")
        << true << true << true << false << QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 11};
    QTest::newRow("both password pages") << true << true << true << true
                                         << QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
}

void tst_MissionPlan::wizardPages()
{
    QFETCH(bool, temperatureOnly);
    QFETCH(bool, logValid);
    QFETCH(bool, passwords);
    QFETCH(bool, writePassword);
    QFETCH(QList<int>, pages);
    struct : PlanLogger
    {
        bool supportsPasswords() const override { return true; }
    } device;
    device.modes = !temperatureOnly;
    device.fields.isLogValid = logValid;
    MissionPlan plan;
    if (writePassword)
        plan.fullPasswordAgain = QString();
    const MissionFlow flow(device, passwords);
    QList<int> forward{MissionFlow::PageClock};
    while (forward.last() < MissionFlow::PageEnd)
        forward << flow.next(forward.last(), plan);
    QCOMPARE(forward, pages);
    QList<int> back{MissionFlow::PageEnd};
    while (back.first() > MissionFlow::PageClock)
        back.prepend(flow.previous(back.first(), plan));
    QCOMPARE(back, pages);

    const QDateTime now = QDateTime::currentDateTime();
    const MissionFlow::Check end = flow.check(MissionFlow::PageEnd, plan, now);
    QCOMPARE(end.outcome, MissionFlow::Check::Fail);
    QCOMPARE(end.text, QStringLiteral("Ошибка: достигнута последняя страница"));
    plan.intervalSeconds = 30;
    QCOMPARE(flow.check(MissionFlow::PageInterval, plan, now).text, MissionWriter::shortIntervalQuestion());
    // Passwords typed twice follow the wizard's rule; 8 characters is the most.
    plan.writer.fullPassword = QStringLiteral("123456789");
    plan.fullPasswordAgain = plan.writer.fullPassword;
    QCOMPARE(flow.check(MissionFlow::PageWritePassword, plan, now).text,
             QStringLiteral("Максимально допустимый размер пароля: 8"));
    plan.writer.fullPassword.chop(1);
    QCOMPARE(flow.check(MissionFlow::PageWritePassword, plan, now).text,
             QStringLiteral("Введёные пароли не совпадают"));
    plan.fullPasswordAgain = plan.writer.fullPassword;
    QCOMPARE(flow.check(MissionFlow::PageWritePassword, plan, now).outcome, MissionFlow::Check::Pass);
}

QTEST_GUILESS_MAIN(tst_MissionPlan)
#include "tst_MissionPlan.moc"
