// File names as bytes: every name leads back to its own bytes, and is shown readably.
#include "core/LocalPath.h"

#include <QtTest>

class tst_LocalPath : public QObject
{
    Q_OBJECT

private slots:
    void namesLeadBackToTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/tmp/a.kvl") << QStringLiteral("/tmp/a.kvl");
        QTest::newRow("Cyrillic") << QStringLiteral("Склад.kvl").toUtf8() << QStringLiteral("Склад.kvl");
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.kvl") << QStringLiteral("caf\\xe9.kvl");
        QTest::newRow("cut sequence at the end") << QByteArray("a\xd1") << QStringLiteral("a\\xd1");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xc0\\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << QStringLiteral("\\xed\\xb2\\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xf4\\x90\\x80\\x80");
        // U+10080 is a surrogate pair whose low half looks like a kept byte.
        QTest::newRow("pair with a low half like a kept byte")
            << QByteArray("\xf0\x90\x82\x80") << QString::fromUcs4(U"\U00010080", 1);
        QTest::newRow("kept byte after a pair")
            << QByteArray("\xf0\x90\x82\x80\xff") << QString::fromUcs4(U"\U00010080", 1) + QStringLiteral("\\xff");
    }

    void namesLeadBackToTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = LocalPath::fromBytes(bytes);
        QCOMPARE(LocalPath::toBytes(path), bytes);
        QCOMPARE(LocalPath::shown(path), shown);
    }
};

QTEST_GUILESS_MAIN(tst_LocalPath)
#include "tst_LocalPath.moc"
