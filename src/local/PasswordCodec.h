#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Local {

// Encrypts saved passwords with AES-256-CBC under a key derived from the codec password.
// Every encryption draws a fresh IV, so the same password never gives the same text twice.
// The text is Base64 of IV (16 bytes), cipher text and an HMAC-SHA256 (32 bytes) over both,
// so a value written under another key, or damaged, is refused instead of giving garbage.
class PasswordCodec
{
public:
    explicit PasswordCodec(const QString &password);

    QString encrypt(const QString &plainText) const;
    // Nothing when the text is not something this codec wrote with this password.
    std::optional<QString> decrypt(const QString &base64Text) const;

private:
    QByteArray m_cipherKey;
    QByteArray m_macKey;
};

} // namespace Local
