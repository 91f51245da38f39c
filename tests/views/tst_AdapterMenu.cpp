#include "core/ProgramSettings.h"
#include "onewire/OneWirePort.h"
#include "views/AdapterChoices.h"
#include "views/AdapterMenu.h"

#include <QSignalSpy>
#include <QtTest>

class TestAdapterMenu : public QObject
{
    Q_OBJECT

private slots:
    void choices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("checked");
        const QStringList attached{QStringLiteral("serial:/dev/serial/by-id/usb-1a86-port0")};
        const QString other = QStringLiteral("Другой порт…");
        QTest::newRow("automatic") << QString()
                                   << QStringList{QStringLiteral("Автоматически"),
                                                  QStringLiteral("/dev/serial/by-id/usb-1a86-port0"),
                                                  QStringLiteral("Демонстрационная линия"), other}
                                   << 0;
        QTest::newRow("a port found") << attached.first() << QStringList() << 1;
        QTest::newRow("demonstration") << QStringLiteral("sim") << QStringList() << 2;
        QTest::newRow("typed") << QStringLiteral("serial:/dev/ttyS0") << QStringList() << 3;
    }
    void choices()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, texts);
        QFETCH(int, checked);
        const QVector<AdapterChoice> items
            = AdapterChoices::make({QStringLiteral("serial:/dev/serial/by-id/usb-1a86-port0")}, stored);
        QCOMPARE(items.size(), 4);
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].checked, i == checked);
            if (!texts.isEmpty())
                QCOMPARE(items[i].text, texts[i]);
        }
        if (checked == 3)
            QCOMPARE(items[3].text, QStringLiteral("Другой порт… (serial:/dev/ttyS0)"));
    }

    void usbAdapterShownByItsPortPath()
    {
        const QVector<AdapterChoice> items
            = AdapterChoices::make({QStringLiteral("usb:1-1.4")}, QStringLiteral("auto"));
        QCOMPARE(items[1].text, QStringLiteral("DS2490 (USB 1-1.4)"));
        QCOMPARE(items[1].port, QStringLiteral("usb:1-1.4"));
    }

    void choiceIsStoredAndAnnounced()
    {
        AdapterMenu menu;
        QSignalSpy chosen(&menu, &AdapterMenu::sg_portChosen);
        const auto action = [&](const QString& text) {
            for (QAction* a : menu.actions())
                if (a->text().startsWith(text))
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        action(QStringLiteral("Демонстрационная линия"))->trigger();
        QCOMPARE(ProgramSettings().adapterPort(), QStringLiteral("sim"));
        menu.askPortText = [](const QString&) { return QStringLiteral("serial:/dev/ttyS1"); };
        action(QStringLiteral("Другой порт"))->trigger();
        QCOMPARE(ProgramSettings().adapterPort(), QStringLiteral("serial:/dev/ttyS1"));
        QVERIFY(action(QStringLiteral("Другой порт… (serial:/dev/ttyS1)"))->isChecked());
        // A cancelled prompt changes nothing.
        menu.askPortText = [](const QString&) { return QString(); };
        action(QStringLiteral("Другой порт"))->trigger();
        QCOMPARE(ProgramSettings().adapterPort(), QStringLiteral("serial:/dev/ttyS1"));
        action(QStringLiteral("Автоматически"))->trigger();
        QCOMPARE(ProgramSettings().adapterPort(), QString());
        QCOMPARE(chosen.count(), 3);
    }

    void portsOnlyOfferedAreListed()
    {
        // A port on a general-purpose USB-serial chip is never probed, but chosen here it is used.
        OneWireBackend backend;
        backend.name = QStringLiteral("fake");
        backend.list = [] { return QStringList{QStringLiteral("fake:adapter")}; };
        backend.offer = [] { return QStringList{QStringLiteral("fake:/dev/ttyUSB0")}; };
        OneWirePort::addBackend(backend);
        AdapterMenu menu;
        emit menu.aboutToShow();
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << action->text();
        QCOMPARE(texts.mid(1, 2), (QStringList{QStringLiteral("adapter"), QStringLiteral("/dev/ttyUSB0")}));
        menu.actions().at(2)->trigger();
        QCOMPARE(ProgramSettings().adapterPort(), QStringLiteral("fake:/dev/ttyUSB0"));
    }
};

QTEST_MAIN(TestAdapterMenu)
#include "tst_AdapterMenu.moc"
