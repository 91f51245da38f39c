// The cause a failed write leaves beside the models' bool and text answers: a logger whose
// protection refuses the full-access password, and answers whose CRC does not close.
#include "Ds1922TestLine.h"
#include "tests/loggers/Ds1925Fixture.h"
#include "tests/support/TestSettings.h"

#include <QtTest>

#include <memory>

namespace {

// What the lower layers read in this test.
TestSettings settings;

enum class Command { Comment, Start, Stop };
enum class Fault { Password, Crc };

// Protection on with a blank read password, so the logger still reads, and a full-access password
// the program does not know.
template <typename Chip>
void protect(Chip& chip)
{
    chip.setPasswords(QByteArray(8, char(0xFF)), QByteArrayLiteral("secret12"), true);
}

// The command's answer: empty for success, the text for a comment, "false" for the others.
QString run(TabletDevice& device, Command command)
{
    switch (command) {
    case Command::Comment:
        return device.writeComment(QStringLiteral("склад"));
    case Command::Start:
        return device.startMission() ? QString() : QStringLiteral("false");
    case Command::Stop:
        return device.stopMission() ? QString() : QStringLiteral("false");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(DeviceFailure)

class TestWriteFailureCauses : public QObject
{
    Q_OBJECT

private slots:
    void causeBesideTheAnswer_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Command>("command");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<DeviceFailure>("cause");
        const QString refused = QStringLiteral("Ошибка: Возможно защищено паролем");
        const QString no = QStringLiteral("false");
        // The DS1922 refuses a copy with ones, and ignores a stop or start it refuses.
        QTest::newRow("DS1922 comment, protected")
            << "DS1922" << Command::Comment << Fault::Password << refused << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1922 stop, protected")
            << "DS1922" << Command::Stop << Fault::Password << no << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1922 start, protected")
            << "DS1922" << Command::Start << Fault::Password << no << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1922 stop, CRC") << "DS1922" << Command::Stop << Fault::Crc << no << DeviceFailure::Crc;
        QTest::newRow("DS1922 start, CRC") << "DS1922" << Command::Start << Fault::Crc << no << DeviceFailure::Crc;
        // The DS1925 answers a wrong password with its own result byte.
        QTest::newRow("DS1925 comment, protected")
            << "DS1925" << Command::Comment << Fault::Password << refused << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1925 stop, protected")
            << "DS1925" << Command::Stop << Fault::Password << no << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1925 start, protected")
            << "DS1925" << Command::Start << Fault::Password << no << DeviceFailure::PasswordRefused;
        QTest::newRow("DS1925 comment, CRC")
            << "DS1925" << Command::Comment << Fault::Crc
            << QStringLiteral("Ошибка записи комментария\nВозможно память повреждена") << DeviceFailure::Crc;
        QTest::newRow("DS1925 stop, CRC") << "DS1925" << Command::Stop << Fault::Crc << no << DeviceFailure::Crc;
        QTest::newRow("DS1925 start, CRC") << "DS1925" << Command::Start << Fault::Crc << no << DeviceFailure::Crc;
    }

    void causeBesideTheAnswer()
    {
        QFETCH(QString, model);
        QFETCH(Command, command);
        QFETCH(Fault, fault);
        QFETCH(QString, answer);
        QFETCH(DeviceFailure, cause);

        // Each logger runs a mission, so that stopping and starting have work to do. One line at a
        // time: a line is chosen through the environment.
        std::unique_ptr<Ds1922TestLine> ds1922;
        std::unique_ptr<Ds1925Fixture> ds1925;
        TabletDevice* device = nullptr;
        SimChip* chip = nullptr;
        if (model == QLatin1String("DS1922")) {
            ds1922 = std::make_unique<Ds1922TestLine>(Ds1922Chip::DS1922L);
            ds1922->startMission(0x01, 60);
            device = ds1922->device();
            chip = ds1922->chip;
            if (fault == Fault::Password)
                protect(*ds1922->chip);
        } else {
            ds1925 = std::make_unique<Ds1925Fixture>();
            ds1925->chip().startMission({});
            device = ds1925->device();
            chip = &ds1925->chip();
            if (fault == Fault::Password)
                protect(ds1925->chip());
        }
        QVERIFY(device);
        QVERIFY(device->readRegisters());
        QVERIFY(device->isMissionRunning());
        QCOMPARE(device->isPasswordEnabled(), fault == Fault::Password);
        if (fault == Fault::Crc)
            chip->injectCrcErrorEvery(1);

        QCOMPARE(run(*device, command), answer);
        QCOMPARE(device->lastFailure(), cause);
    }
};

QTEST_GUILESS_MAIN(TestWriteFailureCauses)
#include "tst_WriteFailureCauses.moc"
