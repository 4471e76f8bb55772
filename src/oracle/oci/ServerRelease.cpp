#include "ServerRelease.h"

#include <QRegularExpression>

namespace Oracle::Oci {

QString versionFromRelease(std::uint32_t v)
{
    const unsigned major = (v >> 24) & 0xFF;
    if (major >= 18) {
        return QStringLiteral("%1.%2.%3.%4.%5")
            .arg(major)
            .arg((v >> 16) & 0xFF)
            .arg((v >> 12) & 0x0F)
            .arg((v >> 4) & 0xFF)
            .arg(v & 0x0F);
    }
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg(major)
        .arg((v >> 20) & 0x0F)
        .arg((v >> 12) & 0xFF)
        .arg((v >> 8) & 0x0F)
        .arg(v & 0xFF);
}

QString versionFromBanner(const QString &banner)
{
    static const QRegularExpression versionLine(
        QStringLiteral("^\\s*Version\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+\\.\\d+)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch line = versionLine.match(banner);
    if (line.hasMatch())
        return line.captured(1);
    static const QRegularExpression anyVersion(
        QStringLiteral("(?<![\\d.])(\\d+\\.\\d+\\.\\d+\\.\\d+\\.\\d+)(?![\\d.])"));
    const QRegularExpressionMatch any = anyVersion.match(banner);
    return any.hasMatch() ? any.captured(1) : QString();
}

} // namespace Oracle::Oci
