/*
 * Tests three write-only streams. WOBufStream gathers bytes and hands each full buffer to a
 * callback. WOBufStreamDelimeter also hands over its buffer once a line feed arrives at or past a
 * threshold. MyStream writes to a file that replaces the target only when close succeeds. The file
 * cases check what is on disk after success, failure and abandonment.
 */
#include <QtTest>

#include "tests/support/FileSizeLimit.h"
#include "format/MyStream.h"
#include "format/WOBufStreamDelimeter.h"

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns a marker instead of empty bytes, so a missing file never matches an expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed check returns from this helper only; the failure is recorded, but the calling test
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestStreams : public QObject
{
    Q_OBJECT

private slots:
    void bufferHandsOnFullLoads()
    {
        QList<QByteArray> loads;
        WOBufStream stream(4, [&](const char* bytes, int length) { loads << QByteArray(bytes, length); });
        // With capacity 4, ten bytes give two full loads of four and leave two buffered: 10 = 4 +
        // 4 + 2.
        QCOMPARE(stream.write("abcdefghij", 10), qint64(10));
        QCOMPARE(loads, (QList<QByteArray>{"abcd", "efgh"}));
        QCOMPARE(stream.size(), qint64(2));
        stream.flush();
        // A second flush with nothing buffered hands over no load, empty or otherwise.
        stream.flush();
        QCOMPARE(loads, (QList<QByteArray>{"abcd", "efgh", "ij"}));
        QCOMPARE(stream.size(), qint64(0));
    }

    void delimiterFlushesOnlyPastThreshold_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<QByteArray>("left");

        // Rows give capacity, threshold, input, the loads before the flush, and what stays
        // buffered. A line feed that brings the buffered count to the threshold or past it hands
        // over everything buffered, and a full buffer is handed over wherever it ends.
        QTest::newRow("below threshold keeps lines")
            << 10 << 4 << QByteArray("ab\n") << QList<QByteArray>{} << QByteArray("ab\n");
        QTest::newRow("line feed at the threshold")
            << 10 << 4 << QByteArray("abc\nd") << QList<QByteArray>{"abc\n"} << QByteArray("d");
        QTest::newRow("first line feed past the threshold")
            << 10 << 4 << QByteArray("ab\ncd\nef") << QList<QByteArray>{"ab\ncd\n"} << QByteArray("ef");
        QTest::newRow("long line flushed at capacity")
            << 10 << 4 << QByteArray("efghijklmnop\n") << QList<QByteArray>{"efghijklmn"} << QByteArray("op\n");
        // With capacity 8 and threshold 3, the first line is 2 bytes, so the next line feed makes
        // 5 and flushes. The following 2-byte line stays until 6 more letters fill 8. The 4-byte
        // line flushes at its line feed, and the final lone line feed is left.
        QTest::newRow("several loads") << 8 << 3 << QByteArray("a\nbc\nd\nefghijklm\n\n")
                                       << QList<QByteArray>{"a\nbc\n", "d\nefghij", "klm\n"} << QByteArray("\n");
        QTest::newRow("threshold above capacity")
            << 4 << 10 << QByteArray("a\nb\nc\nd\n") << QList<QByteArray>{"a\nb\n", "c\nd\n"} << QByteArray();
    }

    void delimiterFlushesOnlyPastThreshold()
    {
        QFETCH(int, capacity);
        QFETCH(int, threshold);
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(QByteArray, left);

        // Whole, byte by byte and in uneven pieces: the loads must not depend on the calls.
        for (int piece : {input.size(), 1, 3}) {
            QList<QByteArray> loads;
            WOBufStreamDelimeter stream(capacity, threshold, '\n',
                                        [&](const char* bytes, int length) { loads << QByteArray(bytes, length); });
            for (int at = 0; at < input.size(); at += piece) {
                // Single bytes go through put and larger pieces through write, with the last piece
                // cut to what remains.
                if (piece == 1)
                    stream.put(input.at(at));
                else
                    stream.write(input.constData() + at, qMin(piece, input.size() - at));
            }
            QCOMPARE(loads, expected);
            QCOMPARE(stream.size(), qint64(left.size()));
            stream.flush();
            // Flush adds the leftover as one last load, and adds nothing when the buffer is
            // already empty.
            QCOMPARE(loads, left.isEmpty() ? expected : expected + QList<QByteArray>{left});
        }
    }

    void fileStreamWritesEverything()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.bin");
        QByteArray expected;
        // char(i * 7) steps through all 256 byte values in turn, so a lost or doubled byte shows
        // in the comparison.
        for (int i = 0; i < 300000; ++i)
            expected += char(i * 7);

        // Pieces that fill the stream's 64 KiB buffer past its end and pieces larger than it.
        const int pieces[] = {700, 1, 65536, 70000, 3, 64835};
        MyStream stream;
        QVERIFY(stream.open(path));
        // The pieces cycle until the data runs out. One round is 201075 bytes; then 700, 1 and
        // 65536 reach 267312, and the next piece is cut from 70000 to 32688 to end at 300000.
        for (int at = 0, piece = 0; at < expected.size(); piece = (piece + 1) % 6) {
            const int length = qMin(pieces[piece], expected.size() - at);
            QCOMPARE(stream.write(expected.constData() + at, length), qint64(length));
            at += length;
        }
        QCOMPARE(stream.size(), qint64(expected.size()));
        QVERIFY(stream.close());
        QCOMPARE(readFile(path), expected);
    }

    void fileStreamReplacesTargetOnlyWhenClosed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("report.pdf");
        writeFile(path, "old");

        MyStream stream;
        QVERIFY(stream.open(path));
        stream.write("new content", 11);
        QCOMPARE(readFile(path), QByteArray("old"));
        QVERIFY(stream.close());
        QCOMPARE(readFile(path), QByteArray("new content"));
    }

    void fileStreamThatCannotOpenReportsAtClose()
    {
        QTemporaryDir dir;
        MyStream stream;
        QVERIFY(!stream.open(dir.filePath("no such folder/out.bin")));
        // A stream that failed to open still accepts and counts writes; the failure shows at
        // close, with an error text.
        QCOMPARE(stream.write("abc", 3), qint64(3));
        QVERIFY(!stream.close());
        QVERIFY(!stream.errorString().isEmpty());
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.kvl");
        writeFile(path, "good old file");

        MyStream stream;
        QVERIFY(stream.open(path));
        {
            // The limit object stays in scope through the writes and close, so close is where the
            // failure must be reported.
            const FileSizeLimit limit(4096);
            const QByteArray chunk(1000, 'x');
            for (int i = 0; i < 100; ++i)
                QCOMPARE(stream.write(chunk.constData(), chunk.size()), qint64(chunk.size()));
            QVERIFY(!stream.close());
        }
        QVERIFY(!stream.errorString().isEmpty());
        QCOMPARE(readFile(path), QByteArray("good old file"));
        // Only the original name remains in the folder, so the failed attempt left no other file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.kvl"});
    }

    void unfinishedFileIsDiscarded()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("first.csv");
        const QString second = dir.filePath("second.csv");
        writeFile(first, "kept");
        {
            MyStream stream;
            QVERIFY(stream.open(first));
            stream.write("lost", 4);
            // Opening another file abandons the first one unfinished.
            QVERIFY(stream.open(second));
            QCOMPARE(stream.size(), qint64(0));
            stream.write("also lost", 9);
        }
        QCOMPARE(readFile(first), QByteArray("kept"));
        // The stream was destroyed without close: the first target keeps its old content and the
        // second never appears.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"first.csv"});
    }
};

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_Streams.moc"
