#include "widgets/ToolkitTranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The toolkit's own texts are Russian, whatever the locale the tests run in.
class TestToolkitTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installToolkitTranslation()); }

    void messageBoxButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Действие"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    }

    void contextMenuOfAnEditField()
    {
        QLineEdit edit(QStringLiteral("текст"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts.append(action->text());
        QVERIFY2(texts.contains(QStringLiteral("&Копировать\tCtrl+C")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void fileDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Сохранить"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels.append(label->text());
        QVERIFY2(labels.contains(QStringLiteral("&Имя файла:")), qPrintable(labels.join(QLatin1Char('|'))));
        QCOMPARE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
                 QStringLiteral("Отмена"));
    }
};

QTEST_MAIN(TestToolkitTranslation)
#include "tst_ToolkitTranslation.moc"
