#include "PasswordCodec.h"

#include "LocalFiles.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace Local {

namespace {

constexpr int IvSize = 16;
constexpr int BlockSize = 16;
constexpr int MacSize = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    QByteArray mac(MacSize, Qt::Uninitialized);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()), bytes(data),
              static_cast<size_t>(data.size()), bytes(mac), &length) ||
        length != MacSize)
        throw LocalFileError(QStringLiteral("Ошибка шифрования пароля"));
    return mac;
}

// Runs AES-256-CBC one way or the other; nothing on a padding error.
std::optional<QByteArray> runCipher(bool encrypting, const QByteArray &key, const QByteArray &iv,
                                    const QByteArray &input)
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    QByteArray output(input.size() + BlockSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const bool ok = EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key),
                                      bytes(iv), encrypting ? 1 : 0) == 1 &&
                    EVP_CipherUpdate(context.get(), bytes(output), &length, bytes(input),
                                     static_cast<int>(input.size())) == 1 &&
                    EVP_CipherFinal_ex(context.get(), bytes(output) + length, &finalLength) == 1;
    if (!ok)
        return std::nullopt;
    output.truncate(length + finalLength);
    return output;
}

} // namespace

PasswordCodec::PasswordCodec(const QString &password)
{
    const QByteArray keys = deriveKey(password, "quvinta password codec", 64);
    m_cipherKey = keys.left(32);
    m_macKey = keys.mid(32);
}

QString PasswordCodec::encrypt(const QString &plainText) const
{
    QByteArray iv(IvSize, Qt::Uninitialized);
    if (RAND_bytes(bytes(iv), IvSize) != 1)
        throw LocalFileError(QStringLiteral("Нет источника случайных чисел"));
    const std::optional<QByteArray> cipherText =
        runCipher(true, m_cipherKey, iv, plainText.toUtf8());
    if (!cipherText)
        throw LocalFileError(QStringLiteral("Ошибка шифрования пароля"));
    const QByteArray signedPart = iv + *cipherText;
    return QString::fromLatin1((signedPart + hmac(m_macKey, signedPart)).toBase64());
}

std::optional<QString> PasswordCodec::decrypt(const QString &base64Text) const
{
    const auto decoded = QByteArray::fromBase64Encoding(base64Text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &data = *decoded;
    const qsizetype cipherSize = data.size() - IvSize - MacSize;
    if (cipherSize < BlockSize || cipherSize % BlockSize != 0)
        return std::nullopt;
    const QByteArray signedPart = data.left(IvSize + cipherSize);
    const QByteArray expectedMac = hmac(m_macKey, signedPart);
    if (CRYPTO_memcmp(expectedMac.constData(), data.constData() + signedPart.size(), MacSize) != 0)
        return std::nullopt;
    const std::optional<QByteArray> plain =
        runCipher(false, m_cipherKey, data.left(IvSize), data.mid(IvSize, cipherSize));
    if (!plain)
        return std::nullopt;
    QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = toUtf16(*plain);
    if (toUtf16.hasError())
        return std::nullopt;
    return text;
}

} // namespace Local
