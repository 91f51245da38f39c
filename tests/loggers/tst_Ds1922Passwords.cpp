// Read and full-access passwords of the DS1922/DS1923: programming them, reading and commanding
// a protected logger with and without the settings store's password.
#include "Ds1922TestLine.h"

#include "onewire/TabletDeviceFactory.h"
#include "tests/support/TestSettings.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

namespace {

QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

void useSettingsPassword(const QString& text)
{
    settings.setPassword(TabletDevice::passwordBytes(text));
}

} // namespace

class TestDs1922Passwords : public QObject
{
    Q_OBJECT

private slots:
    void init() { settings.setPassword(std::nullopt); }

    void missionWithReadAndFullPasswords()
    {
        Ds1922TestLine t{Ds1922Chip::DS1922L};
        TabletDevice_DS1922* device = t.device();
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(!device->isPasswordEnabled());
        device->setPasswords(QStringLiteral("чтение"), QStringLiteral("полный доступ"));
        QVERIFY(device->startMission());
        QVERIFY(t.chip->violations().isEmpty());

        // Password control AAh and both passwords, cut to eight bytes and padded with 00h.
        QCOMPARE(t.chip->peek(0x227), quint8(0xAA));
        QByteArray stored;
        for (int address = 0x228; address < 0x238; ++address)
            stored.append(char(t.chip->peek(address)));
        QCOMPARE(stored,
                 cp1251(QStringLiteral("чтение")).leftJustified(8, char(0)) + cp1251(QStringLiteral("полный д")));
        QCOMPARE(t.chip->readableMemory().mid(0x228, 16), QByteArray(16, char(0)));
        QVERIFY(device->isPasswordEnabled());
        QVERIFY(device->isMissionRunning());
        // From now on the password the user enters in the program is the one used.
        QVERIFY(device->usesSettingsPasswords());

        // The scratchpad no longer holds the passwords.
        t.chip->reset();
        t.chip->exchange(0xAA, false);
        QByteArray scratchpad;
        for (int i = 0; i < 35; ++i)
            scratchpad.append(char(t.chip->exchange(0xFF, false)));
        QByteArray counting;
        for (int i = 0; i < 32; ++i)
            counting.append(char(i));
        QCOMPARE(scratchpad, QByteArray::fromHex("00001F") + counting);

        // Without the password a logger found again is not identified and cannot be read.
        std::unique_ptr<TabletDevice> stranger(TabletDeviceFactory::create(device->rom, &t.line.session()));
        QVERIFY(stranger);
        QVERIFY(stranger->modelName().isEmpty());
        QVERIFY(!stranger->readIdentity());
        bool finished = false;
        int percent = 0;
        device->clearData();
        QVERIFY(!device->readNext(&finished, &percent));
        t.chip->clearViolations();

        // With the read password in the settings store it is.
        useSettingsPassword(QStringLiteral("чтение"));
        std::unique_ptr<TabletDevice> reader(TabletDeviceFactory::create(device->rom, &t.line.session()));
        QCOMPARE(reader->modelName(), QStringLiteral("KV-2L (DS1922L-F5)"));
        QVERIFY(reader->usesSettingsPasswords());
        QVERIFY(Ds1922TestLine::readAll(*reader));
        QCOMPARE(reader->memoryImage(), t.chip->readableMemory());
        QVERIFY(reader->isPasswordEnabled());

        // Commands need the full-access password: the read password does not stop the mission.
        QVERIFY(reader->attachSettingsPasswords());
        QVERIFY(!reader->stopMission());
        QCOMPARE(t.chip->peek(0x215) & 0x02, 0x02);
        QCOMPARE(reader->writeComment(QStringLiteral("склад")), QStringLiteral("Ошибка: Возможно защищено паролем"));
        t.chip->clearViolations();

        // The full-access password reads and commands alike.
        useSettingsPassword(QStringLiteral("полный доступ"));
        QVERIFY(Ds1922TestLine::readAll(*reader));
        QCOMPARE(reader->writeComment(QStringLiteral("склад")), QString());
        QVERIFY(reader->stopMission());
        QCOMPARE(t.chip->peek(0x215) & 0x02, 0);
        QVERIFY(t.chip->violations().isEmpty());
    }

    void blankPasswordsSwitchProtectionOff()
    {
        Ds1922TestLine t{Ds1922Chip::DS1923};
        t.chip->setPasswords("old-read", "old-full", true);
        useSettingsPassword(QStringLiteral("old-full"));
        TabletDevice_DS1922* device = t.device();
        QVERIFY(device);
        QVERIFY(device->usesSettingsPasswords());
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(device->isPasswordEnabled());

        device->setPasswords(QString(), QString());
        QVERIFY(device->attachSettingsPasswords());
        QVERIFY(device->startMission());
        QCOMPARE(t.chip->peek(0x227), quint8(0x00));
        QVERIFY(!device->isPasswordEnabled());
        QVERIFY(!device->usesSettingsPasswords());

        // Both sources are blank now: a wrong password in the settings store does not matter.
        useSettingsPassword(QStringLiteral("whatever"));
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(device->stopMission());
        std::unique_ptr<TabletDevice> fresh(TabletDeviceFactory::create(device->rom, &t.line.session()));
        QVERIFY(!fresh->usesSettingsPasswords());
        QVERIFY(Ds1922TestLine::readAll(*fresh));
    }

    void onlyAFullPassword()
    {
        // A blank read password is still a password once protection is on: eight FFh.
        Ds1922TestLine t{Ds1922Chip::DS1922T};
        TabletDevice_DS1922* device = t.device();
        device->setPasswords(QString(), QStringLiteral("admin"));
        QVERIFY(device->startMission());
        QCOMPARE(t.chip->peek(0x227), quint8(0xAA));
        QVERIFY(!device->usesSettingsPasswords());
        QVERIFY(Ds1922TestLine::readAll(*device));
        QVERIFY(!device->stopMission());
        t.chip->clearViolations();
        useSettingsPassword(QStringLiteral("admin"));
        QVERIFY(device->stopMission());
    }
};

QTEST_GUILESS_MAIN(TestDs1922Passwords)
#include "tst_Ds1922Passwords.moc"
