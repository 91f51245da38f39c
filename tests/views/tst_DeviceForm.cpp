// The device view on the simulated line: adapter state, logger list, reading with the progress
// window, the summary page, loggers leaving the line and the logger commands.
#include "DeviceListHelpers.h"
#include "SimLineFixture.h"
#include "tests/pdf/PdfCheck.h"

#include "core/Formatting.h"
#include "core/Settings.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "onewire/TabletDevice.h"
#include "programming/SequenceForm.h"
#include "views/DeviceForm.h"
#include "views/FileDialogs.h"
#include "views/LoadingForm.h"
#include "views/ShortForm.h"
#include "views/StateForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

namespace {

// Chip 0 of the line is the adapter's identification chip; the loggers follow in this order.
const QByteArray kThreeFamilies = R"({
  "adapter": { "serial": "00000A1B2C3D" },
  "loggers": [
    { "model": "DS1921G", "serial": "000000A1B2C3" },
    { "model": "DS1922L", "serial": "000000B1B2C3" },
    { "model": "DS1925L", "serial": "000000C1B2C3" }
  ]
})";

QString windows1251File(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QTextCodec::codecForName("Windows-1251")->toUnicode(file.readAll());
}

// Answers the save dialog with the given name while it lives.
struct SaveDialogAnswer
{
    explicit SaveDialogAnswer(const QString& name)
    {
        FileDialogs::setSaveHandler([name](const QString&, const QString&, const QString&) { return name; });
    }
    ~SaveDialogAnswer() { FileDialogs::setSaveHandler({}); }
};

} // namespace

class tst_DeviceForm : public QObject
{
    Q_OBJECT

private slots:
    void noAdapter()
    {
        qunsetenv("KVMORVANE_PORT");
        MessageRecorder messages;
        DeviceForm form;
        QCOMPARE(text(form, "ed_adapterState"), QStringLiteral("Адаптер не найден"));
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("ed_adapterState"))->styleSheet(), stateStyleSheet(3));
        QCOMPARE(text(form, "ed_adapterSn"), QStringLiteral("Не определено"));
        QCOMPARE(list(form)->count(), 0);
        QCOMPARE(text(form, "ed_state"), QStringLiteral("Регистратор не выбран"));
        QVERIFY(messages.messages().isEmpty());
    }

    void loggersAreListedWithRomAndModel()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        QCOMPARE(text(form, "ed_adapterState"), QStringLiteral("Адаптер найден"));
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("ed_adapterState"))->styleSheet(), stateStyleSheet(1));
        QVERIFY(text(form, "ed_adapterSn").endsWith(QLatin1String("81")));
        QCOMPARE(list(form)->count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TabletDevice* device = form.session().device(i);
            QCOMPARE(list(form)->item(i)->text(), device->romString() + QLatin1Char(' ') + device->modelName());
        }
        auto* filter = form.findChild<QComboBox*>(QStringLiteral("cb_nameFilter"));
        QCOMPARE(filter->count(), 4);
        QCOMPARE(filter->itemText(0), QStringLiteral("Все семейства"));
    }

    void familyFilterKeepsTheSelection()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        clickRow(form, rowOf(form, QStringLiteral("KV-2")));
        TabletDevice* selected = form.currentDevice();
        QVERIFY(selected);
        auto* filter = form.findChild<QComboBox*>(QStringLiteral("cb_nameFilter"));
        const int kv1 = filter->findText(QStringLiteral("KV-1 (DS1921)"));
        QVERIFY(kv1 > 0);
        filter->setCurrentIndex(kv1);
        emit filter->activated(kv1);
        QCOMPARE(list(form)->count(), 1);
        QCOMPARE(list(form)->currentRow(), -1);
        QCOMPARE(form.currentDevice(), selected);
        filter->setCurrentIndex(0);
        emit filter->activated(0);
        form.showPage(0);
        QCOMPARE(list(form)->count(), 3);
        QCOMPARE(list(form)->currentItem()->text().section(QLatin1Char(' '), 1), selected->modelName());
    }

    void clickReadsTheLoggerWithTheProgressWindow()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        for (const QString& family : {QStringLiteral("KV-1"), QStringLiteral("KV-2"), QStringLiteral("VA-5")}) {
            clickRow(form, rowOf(form, family));
            TabletDevice* device = form.currentDevice();
            QVERIFY2(device, qPrintable(family));
            QVERIFY(device->isMemoryComplete());
            QCOMPARE(list(form)->currentItem()->text().section(QLatin1Char(' '), 1), device->modelName());
            QCOMPARE(text(form, "ed_state"),
                     device->isMissionRunning() ? QStringLiteral("Регистратор запущен")
                                                : QStringLiteral("Регистратор остановлен"));
            QCOMPARE(text(form, "ed_dtDevice"), device->deviceTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            QVERIFY(
                form.findChild<ShortForm*>()->findChild<QPushButton*>(QStringLiteral("bt_update"))->isVisibleTo(&form));
        }
        QVERIFY(sim.messages.messages().isEmpty());
    }

    void cancelledReadLeavesNothingSelected()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        // The cancel button is pressed as soon as the progress window lets events run.
        bool progressShown = false;
        QTimer::singleShot(0, [&progressShown] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* loading = qobject_cast<LoadingForm*>(window)) {
                    progressShown = loading->isVisible();
                    loading->findChild<QPushButton*>(QStringLiteral("bt_cancel"))->click();
                }
            }
        });
        clickRow(form, rowOf(form, QStringLiteral("KV-2")));
        QVERIFY(progressShown);
        QCOMPARE(form.currentDevice(), nullptr);
        QCOMPARE(list(form)->currentRow(), -1);
        QVERIFY(!form.session().device(rowOf(form, QStringLiteral("KV-2")))->isMemoryComplete());
        QVERIFY(sim.messages.messages().isEmpty());
        QCOMPARE(text(form, "ed_state"), QStringLiteral("Регистратор не выбран"));
    }

    void liftedLoggerIsDroppedOnce()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        const int row = rowOf(form, QStringLiteral("KV-1"));
        clickRow(form, row);
        QVERIFY(form.currentDevice());
        sim.line->bus().lift(1);
        form.pollAdapter();
        QCOMPARE(form.currentDevice(), nullptr);
        QCOMPARE(text(form, "ed_state"), QStringLiteral("Регистратор не выбран"));
        QCOMPARE(list(form)->count(), 2);
        form.pollAdapter();
        QCOMPARE(texts(sim.messages), QStringList{QStringLiteral("Выбранный регистратор был отключен")});
    }

    void anotherLoggerLeavingKeepsTheSelection()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        clickRow(form, rowOf(form, QStringLiteral("VA-5")));
        TabletDevice* selected = form.currentDevice();
        sim.line->bus().lift(1);
        form.pollAdapter();
        QCOMPARE(form.currentDevice(), selected);
        QCOMPARE(list(form)->currentItem()->text().section(QLatin1Char(' '), 1), selected->modelName());
        QVERIFY(sim.messages.messages().isEmpty());
    }

    void detachedViewDoesNotPoll()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        clickRow(form, rowOf(form, QStringLiteral("KV-1")));
        TabletDevice* selected = form.currentDevice();
        form.showPage(DeviceForm::PageDetached);
        QCOMPARE(text(form, "ed_state"), QStringLiteral("Регистратор не выбран"));
        sim.line->bus().lift(1);
        form.pollAdapter();
        QCOMPARE(list(form)->count(), 3);
        form.showPage(DeviceForm::PageState);
        QCOMPARE(form.currentDevice(), selected);
        QCOMPARE(text(form, "ed_state_caption"), selected->modelName());
    }

    void saveWritesByTheNameEnding_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("DS1921G") << "KV-1";
        QTest::newRow("DS1922L") << "KV-2";
        QTest::newRow("DS1925L") << "VA-5";
    }
    void saveWritesByTheNameEnding()
    {
        QFETCH(QString, model);
        SimLineFixture sim(kThreeFamilies);
        QTemporaryDir folder;
        DeviceForm form;
        clickRow(form, rowOf(form, model));
        TabletDevice* device = form.currentDevice();
        QVERIFY(device);

        const QString kvl = folder.filePath(QStringLiteral("logger.kvl"));
        {
            SaveDialogAnswer answer(kvl);
            form.sl_saveCurrentDevice();
        }
        QCOMPARE(texts(sim.messages), QStringList{QStringLiteral("Сохранение завершено")});
        QCOMPARE(Settings::instance().saveDir(), folder.path());
        std::unique_ptr<TabletDevice_Data> reopened(loadKvl(kvl));
        QVERIFY(reopened);
        QCOMPARE(reopened->modelName(), device->modelName());
        QCOMPARE(reopened->romString(), device->romString());
        QCOMPARE(reopened->memoryImage().left(device->memoryImage().size()), device->memoryImage());

        // A stored logger shows no command that needs the live logger.
        StateForm state;
        state.setDevice(reopened.get());
        for (const char* name : {"bt_state_showRealTime", "bt_state_setComment", "bt_state_update", "bt_mission_start",
                                 "bt_mission_stop", "bt_hibernate_on", "bt_hibernate_off"})
            QVERIFY2(!state.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&state), name);
        QCOMPARE(state.findChild<QLineEdit*>(QStringLiteral("ed_state_caption"))->text(), device->modelName());

        // CSV, and an upper-case ".KVL" which is not the exact ending of a KVL file.
        for (const QString& name : {QStringLiteral("logger.csv"), QStringLiteral("logger.KVL")}) {
            sim.messages.clear();
            const QString path = folder.filePath(name);
            SaveDialogAnswer answer(path);
            form.sl_saveCurrentDevice();
            QCOMPARE(texts(sim.messages), QStringList{QStringLiteral("Сохранение завершено")});
            QCOMPARE(readKvl(path), 0);
            QVERIFY2(windows1251File(path).contains(device->modelName()), qPrintable(name));
        }

        sim.messages.clear();
        const QString pdf = folder.filePath(QStringLiteral("logger.pdf"));
        {
            SaveDialogAnswer answer(pdf);
            form.sl_saveCurrentDevice();
        }
        QCOMPARE(texts(sim.messages), QStringList{QStringLiteral("Сохранение завершено")});
        QCOMPARE(PdfCheck::qpdfProblems(pdf), QString());
        QVERIFY(PdfCheck::extractedText(pdf).contains(device->romString()));

        sim.messages.clear();
        {
            SaveDialogAnswer cancelled{QString()};
            form.sl_saveCurrentDevice();
        }
        QVERIFY(sim.messages.messages().isEmpty());
    }

    void startOpensTheWizardOnTheLogger()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        clickRow(form, rowOf(form, QStringLiteral("KV-2")));
        TabletDevice* device = form.currentDevice();
        QVERIFY(device);
        form.sl_startSequenceNewMission();
        SequenceForm* wizard = form.sequenceForm();
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->currentPage(), 0);
        QCOMPARE(wizard->findChild<QLineEdit*>(QStringLiteral("ed_comment_text"))->text(), device->comment());

        // The line is not polled while the wizard works on the device: a logger leaving goes unnoticed.
        sim.line->bus().lift(2);
        form.pollAdapter();
        QCOMPARE(form.currentDevice(), device);
        QVERIFY(sim.messages.messages().isEmpty());
        // Nor does another read reach it: a click reads nothing, a reread is refused and the logger
        // keeps what was read of it.
        clickRow(form, rowOf(form, QStringLiteral("KV-1")));
        QCOMPARE(form.currentDevice(), device);
        form.sl_reloadDevice();
        QCOMPARE(texts(sim.messages), QStringList{QStringLiteral("Линия занята другой операцией.")});
        QCOMPARE(form.currentDevice(), device);
        QVERIFY(device->isMemoryComplete());

        wizard->findChild<QPushButton*>(QStringLiteral("bt_com_close"))->click();
        QVERIFY(!wizard->isVisible());
        QVERIFY(!form.session().isBusy());
    }

    void commandsNeedAReadLogger()
    {
        SimLineFixture sim(kThreeFamilies);
        DeviceForm form;
        form.sl_stopCurrentDevice();
        form.sl_saveCurrentDevice();
        form.sl_showRealTime();
        form.sl_startSequenceNewMission();
        const QString none = QStringLiteral("Регистратор не выбран");
        QCOMPARE(texts(sim.messages), QStringList({none, none, none, none}));
    }
};

QTEST_MAIN(tst_DeviceForm)
#include "tst_DeviceForm.moc"
