// Every input of the committed corpus through its fuzz driver: each must come back normally
// (under the sanitizer build, also without undefined behaviour or a leak), and quickly, since
// the corpus holds the inputs that once made a reader crash, hang or write without bound.
#include "FuzzTargets.h"

#include <QtTest>

class TestCorpusReplay : public QObject
{
    Q_OBJECT

private slots:
    void inputsComeBackNormally_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        const QDir corpus(QStringLiteral(KV_FUZZ_CORPUS));
        for (const QString target : {"kvl", "settings", "scenario", "image", "passwords", "ini"}) {
            const QDir folder(corpus.filePath(target));
            const QStringList files = folder.entryList(QDir::Files, QDir::Name);
            QVERIFY2(!files.isEmpty(), qPrintable(folder.path()));
            for (const QString& name : files)
                QTest::newRow(qPrintable(target + QLatin1Char('/') + name)) << target << folder.filePath(name);
        }
    }

    void inputsComeBackNormally()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        QTemporaryDir folder;
        FuzzTargets::find(target)(input.readAll(), folder.path());

        // Whatever the input, the outputs stay within the size a full logger gives.
        qint64 written = 0;
        for (const QFileInfo& info : QDir(folder.path()).entryInfoList(QDir::Files))
            written += info.size();
        QVERIFY2(written < 64 * 1024 * 1024, qPrintable(QString::number(written)));
    }
};

QTEST_GUILESS_MAIN(TestCorpusReplay)
#include "tst_CorpusReplay.moc"
