/*
 * Tests for showMessage, askYesNo, MessageRecorder and the MsgForm wait window. showMessage and
 * askYesNo block in a modal box, so whenBoxShown schedules a callback that runs inside the box's
 * event loop. The callback inspects the active modal widget, then closes the box. Values captured
 * by reference are compared once the blocking call returns. The recorder test shows the boxes
 * replaced while a recorder exists and back again once it is destroyed.
 */
#include "widgets/MessageRecorder.h"
#include "widgets/Messages.h"
#include "widgets/MsgForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `look` on the message box once it is up, then lets `finish` close it.
template <typename Look, typename Finish>
void whenBoxShown(Look look, Finish finish)
{
    // A zero-delay timer fires only when an event loop runs, which here is the modal box's own
    // loop; it must therefore be scheduled before the call that shows the box.
    QTimer::singleShot(0, [look, finish] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The test fails if the active modal widget is not a QMessageBox.
        QVERIFY(box);
        look(box);
        finish(box);
    });
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // Level 1 looks exactly like level 0, and an unknown level (9) falls back to a generic title
    // with the information icon.
    void messageBoxLooks_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("0") << 0 << "Информация" << int(QMessageBox::Information);
        QTest::newRow("1 like 0") << 1 << "Информация" << int(QMessageBox::Information);
        QTest::newRow("2") << 2 << "Предупреждение" << int(QMessageBox::Warning);
        QTest::newRow("3") << 3 << "Ошибка" << int(QMessageBox::Critical);
        QTest::newRow("other") << 9 << "Сообщение" << int(QMessageBox::Information);
    }

    void messageBoxLooks()
    {
        QFETCH(int, level);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QString shownTitle;
        int shownIcon = -1;
        QString shownText;
        int buttons = 0;
        whenBoxShown(
            [&](QMessageBox* box) {
                shownTitle = box->windowTitle();
                shownIcon = box->icon();
                shownText = box->text();
                buttons = box->buttons().size();
            },
            [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        // Blocks until the timer callback clicks Ok.
        showMessage(QStringLiteral("Сохранение завершено"), MessageLevel(level));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownText, QStringLiteral("Сохранение завершено"));
        // A plain message offers exactly one button.
        QCOMPARE(buttons, 1);
    }

    void questionAnswers_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << "Да" << true;
        QTest::newRow("no") << "Нет" << false;
        // An empty choice rejects the box, as closing it would, and must count as a no.
        QTest::newRow("closed") << "" << false;
    }

    void questionAnswers()
    {
        QFETCH(QString, choice);
        QFETCH(bool, expected);
        QStringList buttonTexts;
        QString title;
        QString defaultText;
        whenBoxShown(
            [&](QMessageBox* box) {
                title = box->windowTitle();
                // Yes must be the default button, so Enter answers yes.
                defaultText = box->defaultButton()->text();
                for (QAbstractButton* button : box->buttons())
                    buttonTexts.append(button->text());
            },
            [choice](QMessageBox* box) {
                if (choice.isEmpty()) {
                    box->reject();
                    return;
                }
                // The button is found by its visible text, so this depends on the translated
                // labels.
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == choice)
                        button->click();
                }
            });
        QCOMPARE(askYesNo(QStringLiteral("Остановить миссию?")), expected);
        QCOMPARE(title, QStringLiteral("Действие"));
        QCOMPARE(defaultText, QStringLiteral("Да"));
        // Sorted so the comparison does not depend on the order in which the box lists its
        // buttons.
        buttonTexts.sort();
        QCOMPARE(buttonTexts, QStringList({"Да", "Нет"}));
    }

    void recorderTakesOverAndRestores()
    {
        {
            MessageRecorder recorder;
            // One yes answer is queued: the first question gets it, and the second, with nothing
            // queued, gets false.
            recorder.answer(true);
            QVERIFY(askYesNo(QStringLiteral("first")));
            QVERIFY(!askYesNo(QStringLiteral("unexpected")));
            showMessage(QStringLiteral("done"), MessageWarning);
            // Every question asked is recorded, whether or not an answer was queued for it.
            QCOMPARE(recorder.questions(), QStringList({"first", "unexpected"}));
            QCOMPARE(recorder.messages().size(), 1);
            QCOMPARE(recorder.messages().first().text, QStringLiteral("done"));
            QCOMPARE(recorder.messages().first().level, int(MessageWarning));
        }
        // The message boxes are back once the recorder is gone.
        bool boxShown = false;
        // With the recorder's scope ended, a real box must appear again.
        whenBoxShown([&](QMessageBox*) { boxShown = true; },
                     [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        showMessage(QStringLiteral("box"));
        QVERIFY(boxShown);
    }

    void waitTextShowsAndHides()
    {
        MsgForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Информация"));
        // The wait window blocks input to every other window while it is up.
        QCOMPARE(form.windowModality(), Qt::ApplicationModal);
        // Shows without blocking, since the window is already visible when the call returns.
        form.showWaitText(QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.findChild<QLabel*>("tx_msg")->text(),
                 QStringLiteral("Идёт запись в регистратор...\nПожалуйста подождите"));
        form.hideWaitText();
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestMessages)
#include "tst_Messages.moc"
