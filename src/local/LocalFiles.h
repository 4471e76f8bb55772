#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Local {

// A local file that is missing, unreadable or cannot be decrypted; the message is meant for the
// error box as it stands.
class LocalFileError : public std::runtime_error
{
public:
    explicit LocalFileError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

inline constexpr char CatalogFileName[] = "quvinta.db";
inline constexpr char ConfigFileName[] = "qviconf.db";
// With this file beside the program the catalogue is read as a plain SQLite file.
inline constexpr char DebugMarkerFileName[] = "debug.dat";

// The catalogue key: the environment variable QUVINTA_CATALOG_KEY when set, else the key the
// program was built with. It must match the key quvinta.db was encrypted with.
QString catalogKey();
// The password of the stored-password codec: 32 characters of the key from its 12th on.
QString codecPasswordOf(const QString &catalogKey);

// Key material for one purpose, derived from a secret text with PBKDF2-HMAC-SHA256; the purpose
// is the salt, so the catalogue and the password codec never share a key.
QByteArray deriveKey(const QString &secret, const QByteArray &purpose, int length);

// The encrypted catalogue is "QVCAT1\r\n", a 12-byte nonce, a 16-byte tag and the SQLite image
// encrypted with AES-256-GCM, so a wrong key or a damaged file is told apart from a good one.
QByteArray encryptCatalogImage(const QByteArray &image, const QString &catalogKey);
QByteArray decryptCatalogImage(const QByteArray &fileBytes, const QString &catalogKey);
bool isEncryptedCatalog(const QByteArray &fileBytes);

QByteArray readWholeFile(const QString &path);

// Where qviconf.db is looked for: $APPDATA/Dorvesk Software/Quvinta for Oracle/qviconf.db (the
// XDG configuration folder when APPDATA is not set) when that file exists, else beside the
// program. The result may name a missing file; the caller reports it.
QString configurationPath(const QString &programDir);

} // namespace Local
