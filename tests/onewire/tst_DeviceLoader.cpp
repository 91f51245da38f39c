/*
 * Checks the order of calls DeviceLoader::load makes on a device and its observer. Both write into
 * one shared journal, and each row compares that journal with the expected order. The rows show a
 * whole read as started, then for each chunk a mayContinue, a read and its progress, then a decode
 * after the 100% complete chunk. A refused mayContinue or a failed chunk is followed by a clear
 * instead of a decode. Every path, even a null device, a failed identity read or memory already
 * complete, ends with the observer's finished.
 */
#include "onewire/DeviceLoader.h"
#include "tests/support/TestDevice.h"

#include <QtTest>

// Declared so that addColumn and QFETCH can carry these types in the data rows.
Q_DECLARE_METATYPE(DeviceLoader::Status)
Q_DECLARE_METATYPE(DeviceFailure)

namespace {

// One shared journal of the device's and the observer's calls, so their order shows.
using Journal = QStringList;

// Four chunks of 25 %; a chunk can be made to fail and the memory can already be complete.
class ChunkedDevice : public TestDevice
{
public:
    // failingChunk and cancelBeforeChunk are compared with counters that start at 1, so 0 means no
    // failure and no cancel.
    ChunkedDevice(Journal& journal, bool identityReads, int failingChunk, bool memoryComplete)
        : TestDevice(RomCode(), nullptr)
        , m_journal(journal)
        , m_identityReads(identityReads)
        , m_failingChunk(failingChunk)
        , m_memoryComplete(memoryComplete)
    { }

    // A failing read names its cause, as the models do.
    bool readIdentity() override { return m_identityReads || setFailure(DeviceFailure::NoDevice); }
    bool isMemoryComplete() const override { return m_memoryComplete; }
    // Counts each call. The chunk named by m_failingChunk logs "read failed" and returns the Crc
    // failure instead of progress. The others report 25% per chunk and report the memory as
    // finished at the fourth.
    bool readNext(bool* finished, int* percent) override
    {
        ++m_chunksRead;
        if (m_chunksRead == m_failingChunk) {
            m_journal << QStringLiteral("read failed");
            return setFailure(DeviceFailure::Crc);
        }
        *percent = m_chunksRead * 25;
        *finished = m_chunksRead == 4;
        m_journal << QStringLiteral("read");
        return true;
    }
    void clearData() override { m_journal << QStringLiteral("clear"); }
    void decode() override { m_journal << QStringLiteral("decode"); }

private:
    Journal& m_journal;
    bool m_identityReads;
    int m_failingChunk;
    bool m_memoryComplete;
    int m_chunksRead = 0;
};

class JournalObserver : public DeviceLoader::Observer
{
public:
    JournalObserver(Journal& journal, int cancelBeforeChunk)
        : m_journal(journal)
        , m_cancelBeforeChunk(cancelBeforeChunk)
    { }

    void started() override { m_journal << QStringLiteral("started"); }
    bool mayContinue() override
    {
        // Refuses the n-th question when n equals m_cancelBeforeChunk. With 3, two chunks (50%)
        // are read, and the third question gets "may not".
        const bool goOn = ++m_asked != m_cancelBeforeChunk;
        m_journal << (goOn ? QStringLiteral("may") : QStringLiteral("may not"));
        return goOn;
    }
    void progressed(int percent, bool complete) override
    {
        // Renders 100 and true as "100% complete", and 25 and false as "25%".
        m_journal << QStringLiteral("%1%%2").arg(percent).arg(complete ? " complete" : "");
    }
    void finished() override { m_journal << QStringLiteral("finished"); }

private:
    Journal& m_journal;
    int m_cancelBeforeChunk;
    int m_asked = 0;
};

// Expected journals are written as one comma-separated string so each row fits on a line.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QStringLiteral(", "));
}

} // namespace

class TestDeviceLoader : public QObject
{
    Q_OBJECT

private slots:
    void load_data()
    {
        QTest::addColumn<bool>("identityReads");
        QTest::addColumn<bool>("memoryComplete");
        QTest::addColumn<int>("failingChunk");
        QTest::addColumn<int>("cancelBeforeChunk");
        QTest::addColumn<DeviceLoader::Status>("status");
        QTest::addColumn<DeviceFailure>("failure");
        QTest::addColumn<QStringList>("journal");
        QTest::newRow("whole read") << true << false << 0 << 0 << DeviceLoader::Status::Done << DeviceFailure::None
                                    << split("started, may, read, 25%, may, read, 50%, may, read, 75%, "
                                             "may, read, 100% complete, decode, finished");
        QTest::newRow("cancelled") << true << false << 0 << 3 << DeviceLoader::Status::Cancelled
                                   << DeviceFailure::Cancelled
                                   << split("started, may, read, 25%, may, read, 50%, may not, clear, finished");
        // Chunk 2 fails: the loader clears the device, reports no progress for that chunk and
        // finishes.
        QTest::newRow("memory failed") << true << false << 2 << 0 << DeviceLoader::Status::MemoryFailed
                                       << DeviceFailure::Crc
                                       << split("started, may, read, 25%, may, read failed, clear, finished");
        // The observer hears only finished: no started call when the identity cannot be read.
        QTest::newRow("identity failed") << false << false << 0 << 0 << DeviceLoader::Status::IdentityFailed
                                         << DeviceFailure::NoDevice << split("finished");
        // With the memory already complete, nothing is read and nothing is decoded.
        QTest::newRow("memory already read")
            << true << true << 0 << 0 << DeviceLoader::Status::Done << DeviceFailure::None << split("finished");
    }

    void load()
    {
        QFETCH(bool, identityReads);
        QFETCH(bool, memoryComplete);
        QFETCH(int, failingChunk);
        QFETCH(int, cancelBeforeChunk);
        QFETCH(DeviceLoader::Status, status);
        QFETCH(DeviceFailure, failure);
        QFETCH(QStringList, journal);
        Journal written;
        ChunkedDevice device(written, identityReads, failingChunk, memoryComplete);
        JournalObserver observer(written, cancelBeforeChunk);
        const DeviceLoader::Result result = DeviceLoader::load(&device, observer);
        QCOMPARE(result.status, status);
        QCOMPARE(result.failure, failure);
        QCOMPARE(written, journal);
    }

    void noDeviceIsDone()
    {
        Journal written;
        JournalObserver observer(written, 0);
        // A null device counts as done, yet the observer is still told the load finished.
        QVERIFY(DeviceLoader::load(nullptr, observer).done());
        QCOMPARE(written, split("finished"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceLoader)
#include "tst_DeviceLoader.moc"
