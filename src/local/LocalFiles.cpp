#include "LocalFiles.h"

#include "CatalogKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace Local {

namespace {

constexpr char CatalogMagic[] = "QVCAT1\r\n";
constexpr int MagicSize = 8;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr int KdfIterations = 10000;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw LocalFileError(QStringLiteral("Недостаточно памяти для шифрования"));
    return context;
}

QByteArray magic()
{
    return QByteArray(CatalogMagic, MagicSize);
}

QString damagedCatalogMessage()
{
    return QStringLiteral("Файл %1 не удаётся расшифровать: неверный ключ или файл повреждён")
        .arg(QLatin1String(CatalogFileName));
}

} // namespace

LocalFileError::LocalFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString catalogKey()
{
    const QString fromEnvironment = qEnvironmentVariable("QUVINTA_CATALOG_KEY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QString::fromUtf8(QUVINTA_CATALOG_KEY_DEFAULT);
}

QString codecPasswordOf(const QString &catalogKey)
{
    return catalogKey.mid(11, 32);
}

QByteArray deriveKey(const QString &secret, const QByteArray &purpose, int length)
{
    const QByteArray secretBytes = secret.toUtf8();
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secretBytes.constData(), static_cast<int>(secretBytes.size()),
                          reinterpret_cast<const unsigned char *>(purpose.constData()),
                          static_cast<int>(purpose.size()), KdfIterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        throw LocalFileError(QStringLiteral("Ошибка получения ключа шифрования"));
    return key;
}

bool isEncryptedCatalog(const QByteArray &fileBytes)
{
    return fileBytes.startsWith(magic());
}

QByteArray encryptCatalogImage(const QByteArray &image, const QString &catalogKey)
{
    const QByteArray key = deriveKey(catalogKey, "quvinta catalogue", 32);
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1)
        throw LocalFileError(QStringLiteral("Нет источника случайных чисел"));

    CipherContext context = newContext();
    QByteArray cipherText(image.size() + 16, Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *nonceBytes = reinterpret_cast<const unsigned char *>(nonce.constData());
    const QByteArray header = magic();
    bool ok =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, keyBytes, nonceBytes) == 1
        // The header is authenticated too, so a file cannot be passed off as another format.
        && EVP_EncryptUpdate(context.get(), nullptr, &length,
                             reinterpret_cast<const unsigned char *>(header.constData()),
                             MagicSize) == 1 &&
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char *>(cipherText.data()),
                          &length, reinterpret_cast<const unsigned char *>(image.constData()),
                          static_cast<int>(image.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(),
                            reinterpret_cast<unsigned char *>(cipherText.data()) + length,
                            &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    if (!ok)
        throw LocalFileError(QStringLiteral("Ошибка шифрования каталога"));
    cipherText.truncate(length + finalLength);
    return header + nonce + tag + cipherText;
}

QByteArray decryptCatalogImage(const QByteArray &fileBytes, const QString &catalogKey)
{
    if (!isEncryptedCatalog(fileBytes) || fileBytes.size() < MagicSize + NonceSize + TagSize)
        throw LocalFileError(damagedCatalogMessage());
    const QByteArray key = deriveKey(catalogKey, "quvinta catalogue", 32);
    const QByteArray nonce = fileBytes.mid(MagicSize, NonceSize);
    QByteArray tag = fileBytes.mid(MagicSize + NonceSize, TagSize);
    const QByteArray cipherText = fileBytes.mid(MagicSize + NonceSize + TagSize);

    CipherContext context = newContext();
    QByteArray image(cipherText.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const QByteArray header = magic();
    const bool ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(header.constData()),
                          MagicSize) == 1 &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(image.data()), &length,
                          reinterpret_cast<const unsigned char *>(cipherText.constData()),
                          static_cast<int>(cipherText.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(image.data()) + length,
                            &finalLength) == 1;
    if (!ok)
        throw LocalFileError(damagedCatalogMessage());
    image.truncate(length + finalLength);
    return image;
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LocalFileError(QStringLiteral("Ошибка открытия файла %1: %2")
                                 .arg(QFileInfo(path).fileName(), file.errorString()));
    return file.readAll();
}

QString configurationPath(const QString &programDir)
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!base.isEmpty()) {
        const QString perUser = QDir(base).filePath(
            QStringLiteral("Dorvesk Software/Quvinta for Oracle/") + QLatin1String(ConfigFileName));
        if (QFileInfo::exists(perUser))
            return perUser;
    }
    return QDir(programDir).filePath(QLatin1String(ConfigFileName));
}

} // namespace Local
