// The new-mission wizard over the simulated line: which pages a logger gets, the checks of the
// pages, and a full run on each family that a second read shows as programmed.
#include "tests/support/MissionLine.h"

#include "core/Settings.h"
#include "programming/SequenceForm.h"
#include "tests/support/TestDevice.h"
#include "widgets/MessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

// A logger that ran a mission, so that its thresholds make a valid pair.
QByteArray oneLogger(const QString& model, QString extra = QString())
{
    // Without extra, the mission has thresholds 2.0 and 8.0. The model compared here also gets
    // both channels and humidity thresholds 30 and 70.
    if (extra.isEmpty()) {
        extra = QStringLiteral(R"(, "mission": { "started": -1200, "rate": 10, "low": 2.0, "high": 8.0 %1 })")
                    .arg(model == QLatin1String("DS1923")
                             ? QStringLiteral(R"(, "channels": "both", "humidityLow": 30, "humidityHigh": 70)")
                             : QString());
    }
    // The logger's clock runs 20 s ahead of the line's clock.
    return QStringLiteral(R"({ "clock": "2024-05-01T12:00:00Z",
      "loggers": [ { "model": "%1", "serial": "000000001234", "clock": "2024-05-01T12:00:20Z" %2 } ] })")
        .arg(model, extra)
        .toUtf8();
}

// A logger whose log counters mean nothing: only the temperature thresholds and the comment apply.
class NoLogDevice : public TestDevice
{
public:
    NoLogDevice()
        : TestDevice(RomCode(8, 0), nullptr)
    { }
    bool newLogsTemperature() const override { return true; }
    bool isWritable() const override { return true; }
    int maxCommentLength() const override { return 32; }
};

using Pages = QList<int>;

} // namespace

class tst_SequenceForm : public QObject
{
    Q_OBJECT

    MessageRecorder m_messages;
    // The line outlives the wizard, which holds it while open.
    std::unique_ptr<MissionLine> m_line;
    // Declared after m_line, so on destruction the wizard goes first; cleanup resets the two in
    // the same order.
    std::unique_ptr<SequenceForm> m_form;

    // Replaces any earlier line; the reference stays valid until the next openLine or cleanup.
    MissionLine& openLine(const QByteArray& scenario)
    {
        m_line = std::make_unique<MissionLine>(scenario);
        return *m_line;
    }

    template <typename T>
    T* widget(const char* name)
    {
        // Looks a child up by object name and returns null when none matches, which the callers do
        // not check.
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }
    void next() { widget<QPushButton>("bt_com_next")->click(); }
    void type(const char* name, const QString& text)
    {
        auto* edit = widget<QLineEdit>(name);
        edit->setText(text);
        // setText does not emit editingFinished, so it is emitted by hand, as if the user had left
        // the field.
        emit edit->editingFinished();
    }
    // Clicks "Вперёд ->" until the last page or a page that does not let the user on.
    Pages walk()
    {
        // Starts from the current page. The loop ends on reaching PageEnd or when a click leaves
        // the page unchanged, so a page that refuses the user ends the list.
        Pages visited{m_form->currentPage()};
        while (m_form->currentPage() < MissionFlow::PageEnd) {
            next();
            if (m_form->currentPage() == visited.last())
                break;
            visited << m_form->currentPage();
        }
        return visited;
    }
    // Moves to `page` with the values the pages open with.
    void goTo(int page)
    {
        while (m_form->currentPage() < page) {
            const int before = m_form->currentPage();
            next();
            // A click that does not move the page means the page's values were refused.
            QVERIFY(m_form->currentPage() != before);
        }
        QCOMPARE(m_form->currentPage(), page);
    }

private slots:
    // The views read the stored settings the program installs at start.
    void initTestCase() { SettingsSource::install(&Settings::instance()); }

    void init()
    {
        m_messages.clear();
        // Each test starts with passwords off, no stored password and a fresh wizard.
        Settings::instance().setPasswordEnabled(false);
        Settings::instance().setPassword(std::nullopt);
        m_form = std::make_unique<SequenceForm>();
    }
    void cleanup()
    {
        m_form.reset();
        m_line.reset();
    }

    void skipsPagesTheLoggerDoesNotOffer_data();
    void skipsPagesTheLoggerDoesNotOffer();
    void skipsLogPagesWithoutAValidLog();
    void widthStaysOnEveryPage();
    void passwordRules();
    void shortIntervalAsks();
    void delayedStartLimits();
    void fullRunOnEachFamily_data();
    void fullRunOnEachFamily();
    void holdsTheLineWhileOpen();
};

void tst_SequenceForm::skipsPagesTheLoggerDoesNotOffer_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("passwordEnabled");
    QTest::addColumn<bool>("writePassword");
    QTest::addColumn<Pages>("pages");
    // Expected pages are 0 start, 1 mode, 2 temperature, 3 humidity, 4 delay, 5 interval, 6
    // rollover, 7 summary, 8 comment, 9 write password, 10 read password, 11 end. The first row
    // shows no password pages even with passwords enabled.
    QTest::newRow("DS1921G: no modes, no resolution, no humidity")
        << "DS1921G" << true << false << Pages{0, 2, 4, 5, 6, 7, 8, 11};
    QTest::newRow("DS1923: every page but passwords")
        << "DS1923" << false << false << Pages{0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
    QTest::newRow("DS1925: write password unchecked")
        << "DS1925" << true << false << Pages{0, 1, 2, 4, 5, 6, 7, 8, 9, 11};
    QTest::newRow("DS1922L: both password pages")
        << "DS1922L" << true << true << Pages{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
}

void tst_SequenceForm::skipsPagesTheLoggerDoesNotOffer()
{
    QFETCH(QString, model);
    QFETCH(bool, passwordEnabled);
    QFETCH(bool, writePassword);
    QFETCH(Pages, pages);
    MissionLine& line = openLine(oneLogger(model));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    Settings::instance().setPasswordEnabled(passwordEnabled);
    m_form->setDevice(device);
    QVERIFY(m_form->isVisible());
    if (writePassword) {
        // Matching eight-character passwords let page 9 pass, so that page 10 follows.
        widget<QCheckBox>("cb_passwordW_enable")->setChecked(true);
        for (const char* name : {"ed_passwordW_input1", "ed_passwordW_input2"})
            widget<QLineEdit>(name)->setText(QStringLiteral("12345678"));
    }
    const Pages visited = walk();
    QCOMPARE(visited, pages);
    QVERIFY2(m_messages.messages().isEmpty(), qPrintable(m_messages.messages().value(0).text));
    // On the last page only the start button is live.
    QVERIFY(widget<QPushButton>("bt_com_start")->isEnabled());
    QVERIFY(!widget<QPushButton>("bt_com_next")->isEnabled());

    // "<- Назад" goes back over the same pages without checks.
    Pages back{m_form->currentPage()};
    // Prepending rebuilds the pages in forward order, so the list can be compared with the same
    // expected pages.
    while (m_form->currentPage() > 0) {
        widget<QPushButton>("bt_com_pref")->click();
        back.prepend(m_form->currentPage());
    }
    QCOMPARE(back, pages);
}

void tst_SequenceForm::skipsLogPagesWithoutAValidLog()
{
    NoLogDevice device;
    m_form->setDevice(&device);
    // Start, temperature thresholds, comment and end, the pages that NoLogDevice's overrides
    // leave.
    QCOMPARE(walk(), (Pages{0, 2, 8, 11}));
}

// Rows shown on a page (the write password's warning) and pages of every width keep the
// wizard's width, so "Вперёд ->" stays where it was.
void tst_SequenceForm::widthStaysOnEveryPage()
{
    MissionLine& line = openLine(oneLogger(QStringLiteral("DS1922L")));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    Settings::instance().setPasswordEnabled(true);
    m_form->setDevice(device);
    // Waits for the window to be shown, so that the width read next is the real one.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const int width = m_form->width();
    const auto settled = [&] {
        // Flushes pending layout requests, so the width reflects rows just shown or hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return m_form->width();
    };
    goTo(MissionFlow::PageWritePassword);
    QCOMPARE(settled(), width);
    // Checking the box shows the warning row.
    widget<QCheckBox>("cb_passwordW_enable")->setChecked(true);
    QCOMPARE(settled(), width);
    for (const char* name : {"ed_passwordW_input1", "ed_passwordW_input2"})
        widget<QLineEdit>(name)->setText(QStringLiteral("12345678"));
    // Walks on to the end page.
    walk();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageEnd));
    QCOMPARE(settled(), width);
}

void tst_SequenceForm::passwordRules()
{
    MissionLine& line = openLine(oneLogger(QStringLiteral("DS1925")));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    Settings::instance().setPasswordEnabled(true);
    m_form->setDevice(device);
    goTo(MissionFlow::PageWritePassword);
    widget<QCheckBox>("cb_passwordW_enable")->setChecked(true);
    // Each pair must keep the wizard on the write-password page and show the given text at level
    // 3.
    const struct
    {
        QString first, second, message;
    } cases[] = {
        {QString(), QString(), QStringLiteral("Пароль не может быть пустым")},
        {QStringLiteral("123456789"), QStringLiteral("123456789"),
         QStringLiteral("Максимально допустимый размер пароля: 8")},
        // Eight "я" are eight FFh on the line: no password at all.
        {QStringLiteral("яяяяяяяя"), QStringLiteral("яяяяяяяя"),
         QStringLiteral("Этот пароль не защищает регистратор (он совпадает с отсутствием пароля), выберите другой")},
        {QStringLiteral("12345678"), QStringLiteral("12345679"), QStringLiteral("Введёные пароли не совпадают")},
    };
    for (const auto& c : cases) {
        // Cleared on each pass, so that the first message belongs to this case.
        m_messages.clear();
        widget<QLineEdit>("ed_passwordW_input1")->setText(c.first);
        widget<QLineEdit>("ed_passwordW_input2")->setText(c.second);
        next();
        QCOMPARE(m_form->currentPage(), int(MissionFlow::PageWritePassword));
        QCOMPARE(m_messages.messages().value(0).text, c.message);
        QCOMPARE(m_messages.messages().value(0).level, 3);
    }
    // The first edit still holds 12345678 from the last case, so the pair now matches.
    widget<QLineEdit>("ed_passwordW_input2")->setText(QStringLiteral("12345678"));
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageReadPassword));

    // Unchecking clears the edits.
    widget<QPushButton>("bt_com_pref")->click();
    // The edits are cleared and disabled after stepping back.
    widget<QCheckBox>("cb_passwordW_enable")->setChecked(false);
    QVERIFY(widget<QLineEdit>("ed_passwordW_input1")->text().isEmpty());
    QVERIFY(!widget<QLineEdit>("ed_passwordW_input1")->isEnabled());
}

void tst_SequenceForm::shortIntervalAsks()
{
    MissionLine& line = openLine(oneLogger(QStringLiteral("DS1922L")));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    m_form->setDevice(device);
    goTo(MissionFlow::PageInterval);
    QVERIFY(widget<QSpinBox>("sb_interval_val_ss")->isEnabled());
    // 0 min 30 s, under one minute.
    widget<QSpinBox>("sb_interval_val_mm")->setValue(0);
    widget<QSpinBox>("sb_interval_val_ss")->setValue(30);
    next();
    // The first click only asks; once the question is answered yes, the next click moves on and
    // stores 30 s.
    QCOMPARE(m_messages.questions().size(), 1);
    QVERIFY(m_messages.questions().first().startsWith(QStringLiteral("Установка интервала меньше одной минуты")));
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageInterval));
    m_messages.answer(true);
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageRollover));
    QCOMPARE(device->newSampleInterval(), 30);
}

void tst_SequenceForm::delayedStartLimits()
{
    MissionLine& line = openLine(oneLogger(QStringLiteral("DS1925")));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    m_form->setDevice(device);
    // Sync is off, so the delay limits use the logger's clock.
    widget<QCheckBox>("cb_currDT_sinc")->setChecked(false);
    goTo(MissionFlow::PageDelay);
    widget<QCheckBox>("cb_delay_without")->setChecked(false);
    QVERIFY(widget<QDateEdit>("dt_delay_data")->isVisible());

    // Estimates the logger's time now as its time at the read plus the wall time since the read.
    const QDateTime now = device->deviceTime().addMSecs(device->readTime().msecsTo(QDateTime::currentDateTime()));
    const QDateTime limit = now.addSecs(device->maxStartDelay());
    // One minute past the latest allowed start; the message shows the limit to the minute.
    const QDateTime beyond = limit.addSecs(60);
    widget<QDateEdit>("dt_delay_data")->setDate(beyond.date());
    widget<QTimeEdit>("dt_delay_time")->setTime(beyond.time());
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageDelay));
    QCOMPARE(m_messages.messages().value(0).text,
             QStringLiteral("Слишком большая задержка. Максимальная отсрочка начала измерений: ")
                 + limit.toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    // Two minutes in the past brings a question; answering yes starts at once and moves to the
    // interval page.
    const QDateTime past = now.addSecs(-120);
    widget<QDateEdit>("dt_delay_data")->setDate(past.date());
    widget<QTimeEdit>("dt_delay_time")->setTime(past.time());
    next();
    QCOMPARE(m_messages.questions().value(0),
             QStringLiteral("Дата отложенного запуска не может быть меньше текущей даты.\nНачать измерения сразу?"));
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageDelay));
    m_messages.answer(true);
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageInterval));
}

void tst_SequenceForm::fullRunOnEachFamily_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("extra");
    QTest::newRow("DS1921G") << "DS1921G" << QString();
    QTest::newRow("DS1922L") << "DS1922L" << QString();
    QTest::newRow("DS1923") << "DS1923" << QString();
    QTest::newRow("DS1925") << "DS1925" << QString();
}

void tst_SequenceForm::fullRunOnEachFamily()
{
    QFETCH(QString, model);
    QFETCH(QString, extra);
    MissionLine& line = openLine(oneLogger(model, extra));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    // Decides whether the success text must carry the backup notice.
    const bool heldSamples = device->missionSampleCount() > 0;
    Settings::instance().setPasswordEnabled(true);
    QSignalSpy updated(m_form.get(), &SequenceForm::sg_updateDataDevice);
    m_form->setDevice(device);

    widget<QCheckBox>("cb_currDT_sinc")->setChecked(false);
    next();
    // The mode page appears only for some models.
    if (m_form->currentPage() == MissionFlow::PageMode)
        next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageTemperatureAlarm));
    type("ed_tAlarm_low", QStringLiteral("-5"));
    type("ed_tAlarm_high", QStringLiteral("30"));
    // The edit may show a unit after a space, so only the first word is parsed.
    QCOMPARE(widget<QLineEdit>("ed_tAlarm_low")->text().section(QLatin1Char(' '), 0, 0).toDouble(), -5.0);
    next();
    if (m_form->currentPage() == MissionFlow::PageHumidityAlarm) {
        type("ed_hAlarm_low", QStringLiteral("20"));
        type("ed_hAlarm_high", QStringLiteral("80"));
        next();
    }
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageDelay));
    widget<QCheckBox>("cb_delay_without")->setChecked(false);
    // 30 minutes after the logger's time; the reread accepts 28 to 31 minutes.
    const QDateTime start = device->deviceTime().addSecs(30 * 60);
    widget<QDateEdit>("dt_delay_data")->setDate(start.date());
    widget<QTimeEdit>("dt_delay_time")->setTime(start.time());
    next();
    // 10 minutes, which is read back as 600 s.
    widget<QSpinBox>("sb_interval_val_mm")->setValue(10);
    next();
    // Rollover is chosen for every model except the one compared here.
    const bool rollover = model != QLatin1String("DS1925");
    widget<QComboBox>("cb_roll_type")->setCurrentIndex(rollover ? 1 : 0);
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageSummary));
    next();
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageComment));
    widget<QLineEdit>("ed_comment_text")->setText(QStringLiteral("Тест"));
    next();
    // Password pages appear only for models that offer them, with passwords enabled at the start
    // of the run.
    const bool passwords = m_form->currentPage() == MissionFlow::PageWritePassword;
    if (passwords) {
        widget<QCheckBox>("cb_passwordW_enable")->setChecked(true);
        widget<QLineEdit>("ed_passwordW_input1")->setText(QStringLiteral("full1"));
        widget<QLineEdit>("ed_passwordW_input2")->setText(QStringLiteral("full1"));
        next();
        widget<QCheckBox>("cb_passwordR_enable")->setChecked(true);
        widget<QLineEdit>("ed_passwordR_input1")->setText(QStringLiteral("read1"));
        widget<QLineEdit>("ed_passwordR_input2")->setText(QStringLiteral("read1"));
        next();
    }
    QCOMPARE(m_form->currentPage(), int(MissionFlow::PageEnd));
    QVERIFY2(m_messages.messages().isEmpty(), qPrintable(m_messages.messages().value(0).text));

    // The logger is read afresh in the progress window before the start.
    struct : DeviceLoader::Observer
    {
        void started() override { ++reads; }
        bool mayContinue() override { return true; }
        void progressed(int, bool) override { }
        int reads = 0;
    } progress;
    // The observer counts reads, so that exactly one fresh read before the start can be checked.
    m_form->setReadProgress(&progress);
    widget<QPushButton>("bt_com_start")->click();
    QCOMPARE(progress.reads, 1);
    QCOMPARE(m_messages.messages().size(), 1);
    const QString success = m_messages.messages().first().text;
    QVERIFY2(success.startsWith(QStringLiteral("Миссия успешно запущена!\nЖелаем приятной работы!")),
             qPrintable(success));
    // The backup notice appears only when the old mission held samples.
    QCOMPARE(success.contains(QStringLiteral("\nПрежние данные сохранены в файл ")), heldSamples);
    QCOMPARE(updated.count(), 1);
    QVERIFY(!m_form->isVisible());

    // readLogger attaches the stored passwords, so it needs the new write password to read the
    // protected logger.
    if (passwords)
        Settings::instance().setPassword(TabletDevice::passwordBytes(QStringLiteral("full1")));
    TabletDevice* reread = line.readLogger();
    QVERIFY(reread);
    QVERIFY(reread->isMissionRunning());
    QCOMPARE(reread->sampleInterval(), 600);
    // Whole minutes from the clock set to the chosen start; a model may add one so as never to start early.
    QVERIFY2(reread->startDelay() >= 28 * 60 && reread->startDelay() <= 31 * 60,
             qPrintable(QString::number(reread->startDelay())));
    QCOMPARE(reread->isRollover(), rollover);
    QCOMPARE(reread->comment(), QStringLiteral("Тест"));
    QCOMPARE(reread->isPasswordEnabled(), passwords);
    const TabletDevice::Range& range = reread->temperatureRange();
    // Thresholds are stored shifted down; shifting them back by thresholdShift gives the raw value
    // that toValue converts.
    QCOMPARE(range.toValue(reread->temperatureThresholds().low << range.thresholdShift), -5.0);
    QCOMPARE(range.toValue(reread->temperatureThresholds().high << range.thresholdShift), 30.0);
    if (reread->logsHumidity()) {
        const TabletDevice::Range& humidity = reread->humidityRange();
        // Humidity thresholds are compared within one step, since they cannot hold 20 and 80
        // exactly.
        QVERIFY(qAbs(humidity.toValue(reread->humidityThresholds().low << humidity.thresholdShift) - 20.0)
                <= humidity.step);
        QVERIFY(qAbs(humidity.toValue(reread->humidityThresholds().high << humidity.thresholdShift) - 80.0)
                <= humidity.step);
    }
}

// While the wizard is open no poll changes the list under it and no other command reaches the
// line; "Отмена" and the window's frame let it go, and a line held elsewhere keeps it shut.
void tst_SequenceForm::holdsTheLineWhileOpen()
{
    MissionLine& line = openLine(oneLogger(QStringLiteral("DS1922L")));
    TabletDevice* device = line.readLogger();
    QVERIFY(device);
    OneWireSession& session = *line.session;
    m_form->setDevice(device);
    // setDevice takes the session, marking it busy.
    QVERIFY(session.isBusy());
    // While busy, poll is refused.
    QVERIFY(!session.poll());
    widget<QPushButton>("bt_com_close")->click();
    // The close button releases the session.
    QVERIFY(!session.isBusy());

    m_form->setDevice(device);
    QVERIFY(session.isBusy());
    m_form->close();
    // Closing the window itself releases it too.
    QVERIFY(!session.isBusy());
    QVERIFY(m_messages.messages().isEmpty());

    {
        // An operation held for this scope keeps the session busy, so setDevice refuses, stays
        // hidden and reports the busy line.
        const OneWireSession::Operation read(&session);
        m_form->setDevice(device);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_messages.messages().size(), 1);
        QCOMPARE(m_messages.messages().at(0).text, QStringLiteral("Линия занята другой операцией."));
    }
    // The session is free again once the operation goes out of scope.
    QVERIFY(!session.isBusy());
}

// QTEST_MAIN, since the wizard's widgets need a GUI application.
QTEST_MAIN(tst_SequenceForm)
#include "tst_SequenceForm.moc"
