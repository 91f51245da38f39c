#include "tests/support/FileSizeLimit.h"
#include "data/KvlFile.h"
#include "data/KvlFormat.h"
#include "data/TabletDevice_Data.h"
#include "onewire/TabletDeviceFactory.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/TestSettings.h"

#include <QtTest>

#include <memory>

static RegisterTabletDeviceFactory<FakeLogger> registerFake(FakeLogger::FakeFamily);

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

// Writing, reading and refusing KVL files. Files of the real logger families are checked in
// tst_LoggerFiles.
class tst_KvlFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static RomCode fakeRom() { return FakeLogger::makeRom(FakeLogger::FakeFamily, 0x00000000C0FFEE); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void writeBytes(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    static QByteArray readBytes(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A valid file content for a fake logger with an image of `imageSize` bytes.
    static QByteArray validFile(int imageSize)
    {
        QByteArray image(imageSize, '\0');
        for (int i = 0; i < imageSize; ++i)
            image[i] = char(i * 31 + 7);
        return KvlFormat::encode(image, fakeRom(), settings.kvlKey());
    }

private slots:
    void roundTripKeepsRomAndImage()
    {
        FakeLogger logger(fakeRom());
        const TabletDevice_Data snapshot(&logger);
        const QString file = path(QStringLiteral("round.kvl"));
        QCOMPARE(snapshot.saveKvl(file), QString());
        QCOMPARE(QFileInfo(file).size(), qint64(64 + 16));

        RomCode rom;
        QByteArray image;
        QCOMPARE(readKvl(file, &rom, &image), 1);
        QCOMPARE(rom, fakeRom());
        QCOMPARE(image, logger.image);
        QCOMPARE(readKvl(file), 1);

        const std::unique_ptr<TabletDevice_Data> loaded(loadKvl(file));
        QVERIFY(loaded);
        QCOMPARE(loaded->rom, fakeRom());
        QCOMPARE(loaded->memoryImage(), logger.image);
        QCOMPARE(loaded->modelName(), logger.fields.modelName);
    }

    // CBC carries a change of any byte into the CRC check.
    void everyAlteredByteIsRefused()
    {
        const QByteArray good = validFile(64);
        const QString file = path(QStringLiteral("altered.kvl"));
        for (int i = 0; i < good.size(); ++i) {
            QByteArray bad = good;
            bad[i] = char(bad[i] ^ 0x01);
            writeBytes(file, bad);
            QVERIFY2(readKvl(file) == 0, qPrintable(QStringLiteral("byte %1").arg(i)));
        }
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = validFile(64);
        QTest::newRow("cut to a partial block") << good.left(good.size() - 1);
        QTest::newRow("cut by one block") << good.left(good.size() - 16);
        QTest::newRow("16 extra bytes") << good + QByteArray(16, '\0');
        QTest::newRow("a block repeated") << good + good.right(16);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zero ROM code") << KvlFormat::encode(QByteArray(64, 'x'), RomCode(8, 0), settings.kvlKey());
        QTest::newRow("ROM code with a bad CRC-8")
            << KvlFormat::encode(QByteArray(64, 'x'), RomCode{0x7E, 1, 2, 3, 4, 5, 6, 0}, settings.kvlKey());
        QTest::newRow("another key") << KvlFormat::encode(QByteArray(64, 'x'), fakeRom(), QByteArray(32, 'k'));
        // The largest image accepted plus one block is refused by its size alone.
        QTest::newRow("129,568 bytes") << validFile(129552);
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("refused.kvl"));
        writeBytes(file, content);
        RomCode rom{1};
        QByteArray image("untouched");
        QCOMPARE(readKvl(file, &rom, &image), 0);
        QCOMPARE(rom, RomCode{1});
        QCOMPARE(image, QByteArray("untouched"));
        QVERIFY(!loadKvl(file));
    }

    void largestFileIsAccepted()
    {
        const QString file = path(QStringLiteral("largest.kvl"));
        writeBytes(file, validFile(129536));
        QCOMPARE(QFileInfo(file).size(), qint64(129552));
        QByteArray image;
        QCOMPARE(readKvl(file, nullptr, &image), 1);
        QCOMPARE(image.size(), 129536);
    }

    void missingFileCannotBeOpened()
    {
        QCOMPARE(readKvl(path(QStringLiteral("missing.kvl"))), -1);
        QVERIFY(!loadKvl(path(QStringLiteral("missing.kvl"))));
        QVERIFY(readKvl(m_dir.path()) <= 0);
    }

    void cipherKeyComesFromTheSettings()
    {
        const QByteArray builtIn = settings.kvlKey();
        QCOMPARE(builtIn, QStringLiteral("!Звёздчатые ковры").toUtf8());
        QCOMPARE(builtIn.size(), 32);

        const QString file = path(QStringLiteral("otherkey.kvl"));
        writeBytes(file, KvlFormat::encode(QByteArray(32, 'x'), fakeRom(), QByteArray(32, 'k')));
        settings.key = QByteArray(32, 'k');
        const int withOwnKey = readKvl(file);
        settings.key = builtIn;
        QCOMPARE(withOwnKey, 1);
        QCOMPARE(readKvl(file), 0);
    }

    void validFileOfNoKnownModelOpensAsNothing()
    {
        const QString unknown = path(QStringLiteral("unknown.kvl"));
        writeBytes(unknown, KvlFormat::encode(QByteArray(64, 'x'), FakeLogger::makeRom(0x7D, 5), settings.kvlKey()));
        QCOMPARE(readKvl(unknown), 1);
        QVERIFY(!loadKvl(unknown));

        const QString nameless = path(QStringLiteral("nameless.kvl"));
        writeBytes(nameless,
                   KvlFormat::encode(QByteArray("NONAME").leftJustified(64, 'x'), fakeRom(), settings.kvlKey()));
        QCOMPARE(readKvl(nameless), 1);
        QVERIFY(!loadKvl(nameless));
    }

    void saveThatCannotCreateTheFileSaysSo()
    {
        const FakeLogger logger(fakeRom());
        const TabletDevice_Data snapshot(&logger);
        QCOMPARE(snapshot.saveKvl(path(QStringLiteral("no/such/folder/x.kvl"))),
                 QStringLiteral("Ошибка при записи файла: не удаётся создать файл"));
    }

    // A save that fails part-way leaves the file that was there before.
    void failedSaveKeepsTheOldFile()
    {
        const QString file = path(QStringLiteral("kept.kvl"));
        writeBytes(file, validFile(32));
        const QByteArray before = readBytes(file);

        FakeLogger logger(fakeRom());
        logger.image = QByteArray(4096, 'z');
        const TabletDevice_Data snapshot(&logger);
        QString error;
        {
            const FileSizeLimit limit(1024);
            error = snapshot.saveKvl(file);
        }
        QCOMPARE(error, QStringLiteral("Ошибка при записи файла: не удаётся произвести запись в файл"));
        QCOMPARE(readBytes(file), before);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.kvl*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kept.kvl")});
    }
};

QTEST_GUILESS_MAIN(tst_KvlFile)
#include "tst_KvlFile.moc"
