#pragma once

#include <QByteArray>

/// The cipher of KVL files: AES-256 in CBC mode, initialisation vector of 16 zero bytes,
/// no padding, so the input must be a whole number of 16-byte blocks.
class KvlCipher
{
public:
    static constexpr int KeySize = 32;
    static constexpr int BlockSize = 16;

    /// A key of any other length than KeySize makes every operation fail.
    explicit KvlCipher(const QByteArray& key);

    /// Enciphers one CBC chain; a null array when the input is not whole blocks or the key is unusable.
    QByteArray encipher(const QByteArray& plaintext) const;
    /// Deciphers one CBC chain; a null array when the input is not whole blocks or the key is unusable.
    QByteArray decipher(const QByteArray& ciphertext) const;

private:
    QByteArray run(const QByteArray& input, bool encrypt) const;

    QByteArray m_key;
};
