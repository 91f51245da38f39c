// The shared page-by-page memory read, against a DS1922 emulator on a virtual-clock line.
#include "loggers/PagedMemoryReader.h"
#include "onewire/RomCode.h"
#include "sim/SimRom.h"
#include "sim/chips/Ds1922Chip.h"
#include "tests/support/SimTestLine.h"
#include "tests/support/TestDevice.h"

#include <QtTest>

namespace {

// Eight 0xFF bytes serve as the password when the chip has none set; once protection is on, the
// chip refuses them.
const QByteArray blank(8, char(0xFF));

// A device that lends its read-continuation flag and read time to a reader.
class ReadingDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    // Initialised after the TestDevice base, so the continuation flag and read-start time it is
    // handed already exist; the tests read that flag back through continues().
    PagedMemoryReader reader{*this, 0x69, Ds1922Chip::memorySize, m_readContinues, m_readStartTime};
    bool continues() const { return m_readContinues; }
};

struct Fixture
{
    Fixture()
    {
        // The device is built from the same ROM bytes, so it addresses this chip; the bus takes
        // ownership and the fixture keeps a plain pointer.
        const QByteArray romBytes = SimRom::make(0x41, 0x000012345678);
        auto owned = std::make_unique<Ds1922Chip>(line.bus().clock(), romBytes, Ds1922Chip::DS1922L);
        chip = owned.get();
        line.bus().addChip(std::move(owned));
        device = std::make_unique<ReadingDevice>(Rom::fromBytes(romBytes), &line.session());
        // Something to tell the pages apart.
        for (int page = 0; page < 16; ++page)
            chip->poke(page * 32, QByteArray(32, char(page)));
    }

    SimTestLine line;
    Ds1922Chip* chip = nullptr;
    std::unique_ptr<ReadingDevice> device;
};

} // namespace

class TestPagedMemoryReader : public QObject
{
    Q_OBJECT

private slots:
    void fullReadReproducesTheMemory()
    {
        Fixture f;
        QByteArray image;
        bool finished = false;
        int percent = -1;
        int calls = 0;
        while (!finished) {
            QVERIFY(f.device->reader.readNext(image, blank, &finished, &percent));
            ++calls;
            if (calls == 1)
                QCOMPARE(percent, 3); // 480 × 100 / 12288
        }
        // Fifteen pages a call (the last call short of the image end takes the nine left), and
        // the call after the last page only reports the end.
        QCOMPARE(calls, 26 + 1);
        QCOMPARE(percent, 100);
        // Reporting the end also clears the device's continuation flag.
        QVERIFY(!f.device->continues());
        QCOMPARE(image, f.chip->readableMemory());
        QVERIFY(f.device->readTime().isValid());
    }

    void damagedPageIsReadAgain()
    {
        // Page 3 fails inside the first transfer: pages 0-2 stay, the read restarts at page 3.
        Fixture f;
        f.chip->injectCrcError(3);
        QByteArray image;
        bool finished = false;
        int percent = 0;
        QVERIFY(f.device->reader.readNext(image, blank, &finished, &percent));
        // Three good pages plus the fifteen read after the restart: 18 pages, 576 bytes.
        QCOMPARE(image, f.chip->readableMemory().left((3 + 15) * 32));
        // A damaged page inside a continued read.
        f.chip->injectCrcError(20);
        QVERIFY(f.device->reader.readNext(image, blank, &finished, &percent));
        // Page 20 fails in the second call, so the image ends fifteen pages after it, at page 35
        // (1120 bytes).
        QCOMPARE(image, f.chip->readableMemory().left((20 + 15) * 32));
        while (!finished)
            QVERIFY(f.device->reader.readNext(image, blank, &finished, &percent));
        QCOMPARE(image, f.chip->readableMemory());
    }

    void wrongPasswordFailsAfterEightAttempts()
    {
        Fixture f;
        f.chip->setPasswords("reader!!", "FullPass", true);
        QByteArray image;
        bool finished = false;
        int percent = 0;
        const qint64 before = f.line.bus().clock().nowMs();
        // The chip refuses the blank password, and the reader gives up after its eight attempts
        // with the image still empty.
        QVERIFY(!f.device->reader.readNext(image, blank, &finished, &percent));
        QVERIFY(image.isEmpty());
        // Eight attempts, each followed by a pause, put at least 800 ms on the virtual clock.
        QVERIFY(f.line.bus().clock().nowMs() - before >= 8 * 100);
        QVERIFY(f.device->reader.readNext(image, "reader!!", &finished, &percent));
        // The right read password yields the first fifteen pages in one call.
        QCOMPARE(image.size(), 15 * 32);
    }

    void blockReads_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("length");
        QTest::newRow("register pages") << 0x200 << 64;
        // From 0x1F0, half-way into page 15, to 0x220, the end of page 16.
        QTest::newRow("middle of a page to the next page end") << 0x1F0 << 48;
        // From 0x0A0 to 0x0C8, stopping eight bytes into the page at 0x0C0.
        QTest::newRow("ending inside a page") << 0x0A0 << 40;
        // A zero length must still replace the old contents with an empty array.
        QTest::newRow("nothing") << 0x100 << 0;
    }

    void blockReads()
    {
        QFETCH(int, address);
        QFETCH(int, length);
        Fixture f;
        // Starting non-empty shows that the block replaces what data held rather than appending to
        // it.
        QByteArray data("stale");
        QVERIFY(f.device->reader.readBlock(address, length, blank, &data));
        QCOMPARE(data, f.chip->readableMemory().mid(address, length));
    }

    void blockReadRetriesADamagedPage()
    {
        Fixture f;
        // Page 0x11 covers 0x220-0x23F, the second page of the block read below.
        f.chip->injectCrcError(0x11);
        QByteArray data;
        QVERIFY(f.device->reader.readBlock(0x200, 64, blank, &data));
        QCOMPARE(data, f.chip->readableMemory().mid(0x200, 64));
    }
};

QTEST_GUILESS_MAIN(TestPagedMemoryReader)
#include "tst_PagedMemoryReader.moc"
