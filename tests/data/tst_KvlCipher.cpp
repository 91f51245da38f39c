#include "data/KvlCipher.h"

#include <QtTest>

// Checks the KVL cipher against the AES-256 example vector of FIPS-197 (appendix C.3).
class tst_KvlCipher : public QObject
{
    Q_OBJECT

    static QByteArray fipsKey()
    {
        return QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    }
    static QByteArray fipsPlain() { return QByteArray::fromHex("00112233445566778899aabbccddeeff"); }
    static QByteArray fipsCipher() { return QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089"); }

    static QByteArray xorBlocks(const QByteArray& a, const QByteArray& b)
    {
        QByteArray out(a);
        for (int i = 0; i < out.size(); ++i)
            out[i] = char(a[i] ^ b[i]);
        return out;
    }

private slots:
    void singleBlockMatchesFips197()
    {
        const KvlCipher cipher(fipsKey());
        QCOMPARE(cipher.encipher(fipsPlain()).toHex(), fipsCipher().toHex());
        QCOMPARE(cipher.decipher(fipsCipher()).toHex(), fipsPlain().toHex());
    }

    // With a zero IV the second block is enciphered from its plaintext XOR the first cipher block:
    // choosing that XOR to be the FIPS plaintext must give the FIPS cipher block again.
    void blocksAreChained()
    {
        const KvlCipher cipher(fipsKey());
        const QByteArray plain = fipsPlain() + xorBlocks(fipsPlain(), fipsCipher());
        const QByteArray enciphered = cipher.encipher(plain);
        QCOMPARE(enciphered.toHex(), (fipsCipher() + fipsCipher()).toHex());
        QCOMPARE(cipher.decipher(enciphered).toHex(), plain.toHex());
    }

    void refusesPartialBlocksAndBadKeys()
    {
        QVERIFY(KvlCipher(fipsKey()).encipher(QByteArray(17, 'x')).isNull());
        QVERIFY(KvlCipher(fipsKey()).decipher(QByteArray(15, 'x')).isNull());
        QVERIFY(KvlCipher(fipsKey().left(31)).encipher(fipsPlain()).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_KvlCipher)
#include "tst_KvlCipher.moc"
