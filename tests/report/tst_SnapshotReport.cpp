/*
 * Saves a PDF report of a fake logger's snapshot through savePdf, then checks the report both as a
 * PDF structure and as extracted text. Each data row first sets the shared settings' language and
 * colour, which the save reads. A second write of SnapshotReport, made directly, exposes the page
 * content so the stroke colour can be checked. The last test makes saving fail in two ways and
 * expects one error message, with an existing file left as it was.
 */
#include <QtTest>

#include "tests/pdf/PdfCheck.h"
#include "data/TabletDevice_Data.h"
#include "report/SnapshotReport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FakeLogger.h"
#include "tests/support/TestSettings.h"

namespace {

// What the lower layers read in this test.
TestSettings settings;

} // namespace

// The snapshot writes its report with the settings' language and colours.
class TestSnapshotReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so the comparison fails instead of the test
        // stopping.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void savesTheReportInTheChosenLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Russian, colour") << 0 << 1 << QStringLiteral("Файл создан:");
        QTest::newRow("English, black") << 1 << 0 << QStringLiteral("File created:");
    }

    void savesTheReportInTheChosenLanguage()
    {
        QFETCH(int, language);
        QFETCH(int, colour);
        QFETCH(QString, caption);
        settings.choices.pdfLanguage = language;
        settings.choices.pdfColour = colour == 1;
        FakeLogger logger = FakeLogger::withoutLog();
        logger.logSamples(1000, true, false);
        TabletDevice_Data snapshot(&logger);
        // Only savePdf sets the save time, as the check after the save shows.
        QVERIFY(!snapshot.saveTime().isValid());

        const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
        // An empty string means the save succeeded.
        QCOMPARE(savePdf(snapshot, path), QString());
        QVERIFY(snapshot.saveTime().isValid());
        PdfCheck::Written written;
        written.path = path;
        written.pdf = readFile(path);
        written.objects = PdfCheck::crossReference(written.pdf);
        const QString problems = PdfCheck::problems(written);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        const QString text = PdfCheck::extractedText(path).simplified();
        // The extracted text was simplified, so one space joins the caption and the
        // minute-precision save time.
        const QString title = caption + ' ' + snapshot.saveTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        QVERIFY2(text.contains(title), qPrintable(title));
        QVERIFY(text.contains(QStringLiteral("4 / 4")));
        QVERIFY(text.contains(snapshot.romString()));
        QCOMPARE(text.contains(QStringLiteral("Temperature [°C]")), language == 1);
        // The temperature curve is orange only in colour.
        SnapshotReport report(snapshot, language, colour == 1);
        PdfCheck::Written content = PdfCheck::write(report, m_dir.filePath(QStringLiteral("again.pdf")));
        // RG sets the stroke colour in PDF content; this line must appear exactly when colour is
        // on.
        QCOMPARE(content.content.contains("\n1.00 0.50 0.00 RG\n"), colour == 1);
    }

    void failedSaveKeepsTheOldReport()
    {
        const QString path = m_dir.filePath(QStringLiteral("kept.pdf"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old report");
        }
        FakeLogger logger = FakeLogger::withoutLog();
        // 5000 samples are enough for the report to outgrow the 64 KiB limit below.
        logger.logSamples(5000, true, false);
        TabletDevice_Data snapshot(&logger);
        {
            // The limit holds only inside this block, so reading the old file afterwards is
            // unaffected.
            const FileSizeLimit limit(64 * 1024);
            QCOMPARE(savePdf(snapshot, path), QStringLiteral("Ошибка при записи файла"));
        }
        QCOMPARE(readFile(path), QByteArray("old report"));
        // A missing folder is the second way to fail, with the same message.
        QCOMPARE(savePdf(snapshot, m_dir.filePath(QStringLiteral("no folder/report.pdf"))),
                 QStringLiteral("Ошибка при записи файла"));
    }
};

QTEST_GUILESS_MAIN(TestSnapshotReport)
#include "report/SnapshotReport.h"
#include "tst_SnapshotReport.moc"
