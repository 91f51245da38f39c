/*
 * Checks that installToolkitTranslation gives Qt's own widgets Russian texts: message box buttons,
 * a line edit's context menu and a non-native file dialog. It also checks that useRussianDates
 * makes calendars and the file model's date column Russian, while the system locale's number
 * format stays untouched. A custom main replaces QTEST_MAIN, so that the dates are set up before
 * the application object exists.
 */
#include "widgets/ToolkitTranslation.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The toolkit's own texts and dates are Russian, whatever the locale the tests run in.
class TestToolkitTranslation : public QObject
{
    Q_OBJECT

private slots:
    // If installation fails, every later comparison would run against untranslated texts.
    void initTestCase() { QVERIFY(installToolkitTranslation()); }

    void messageBoxButtons()
    {
        // Only Cancel, Yes and No are checked; the '&' in the expected texts marks the keyboard
        // mnemonic.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Действие"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    }

    void contextMenuOfAnEditField()
    {
        QLineEdit edit(QStringLiteral("текст"));
        // The caller owns the menu that createStandardContextMenu returns, so unique_ptr deletes
        // it.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts.append(action->text());
        // Action texts include a tab and the shortcut, so the whole string is matched; on failure
        // all texts are printed, joined by '|'.
        QVERIFY2(texts.contains(QStringLiteral("&Копировать\tCtrl+C")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void fileDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Сохранить"));
        // A non-native dialog is built from Qt widgets, which findChildren can reach.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels.append(label->text());
        QVERIFY2(labels.contains(QStringLiteral("&Имя файла:")), qPrintable(labels.join(QLatin1Char('|'))));
        QCOMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
                 QStringLiteral("Отмена"));
    }

    // Calendars name months and days in Russian; the file dialogs' date column writes Russian
    // dates; numbers the system formats keep the decimal point of the system's locale.
    void datesAreRussian()
    {
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 12, 13));
        // The standalone month name is the nominative form, and day 1 is Monday.
        QCOMPARE(calendar.locale().standaloneMonthName(12), QStringLiteral("декабрь"));
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));

        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("a.kvl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(folder.path());
        // QFileSystemModel fills its rows asynchronously, so QTRY_COMPARE polls until the single
        // file shows.
        QTRY_COMPARE(model.rowCount(root), 1);
        // Column 3 of QFileSystemModel is the modification date.
        const QModelIndex date = model.index(0, 3, root);
        const QDateTime modified = QFileInfo(file).lastModified();
        QCOMPARE(model.data(date).toString(),
                 QLocale(QLocale::Russian, QLocale::Russia).toString(modified, QLocale::ShortFormat));
        // The Russian short format must contain the day.month.year digits of the file's
        // modification time.
        QVERIFY(model.data(date).toString().contains(modified.toString(QStringLiteral("dd.MM.yyyy"))));
        // QString::number ignores the locale, so the decimal point stays '.'.
        QCOMPARE(QString::number(1.5), QStringLiteral("1.5"));
        // The tests run in a C locale.
        QCOMPARE(QLocale::system().decimalPoint(), QLatin1Char('.'));
    }
};

// The dates are set up before the application object, as the program does.
int main(int argc, char* argv[])
{
    // Must run before the QApplication is constructed.
    useRussianDates();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestToolkitTranslation test;
    // Runs the test object with the command-line arguments, as QTEST_MAIN would.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ToolkitTranslation.moc"
