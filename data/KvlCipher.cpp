#include "data/KvlCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

KvlCipher::KvlCipher(const QByteArray& key)
    : m_key(key)
{ }

QByteArray KvlCipher::encipher(const QByteArray& plaintext) const
{
    return run(plaintext, true);
}

QByteArray KvlCipher::decipher(const QByteArray& ciphertext) const
{
    return run(ciphertext, false);
}

QByteArray KvlCipher::run(const QByteArray& input, bool encrypt) const
{
    if (m_key.size() != KeySize || input.size() % BlockSize != 0)
        return QByteArray();

    // The system's configuration is read as by default; the error texts (never shown) are not
    // loaded, and the tables are left to the end of the process instead of freed one by one.
    static const bool initialised = OPENSSL_init_crypto(
        OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ATEXIT, nullptr);
    if (!initialised)
        return QByteArray();

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return QByteArray();

    const unsigned char zeroIv[BlockSize] = {};
    const auto* key = reinterpret_cast<const unsigned char*>(m_key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, zeroIv, encrypt ? 1 : 0) != 1)
        return QByteArray();
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

    QByteArray output(input.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                         input.size())
        != 1)
        return QByteArray();
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1)
        return QByteArray();
    if (written + finalWritten != input.size())
        return QByteArray();
    return output;
}
