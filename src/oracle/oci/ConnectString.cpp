#include "ConnectString.h"

#include "../Session.h"

#include <QRegularExpression>

namespace Oracle::Oci {

namespace {

[[noreturn]] void throwBadDirectText(const QString &server, const QString &reason)
{
    throw OracleError(12162, QStringLiteral("ORA-12162: TNS:net service name is incorrectly "
                                            "specified\nНеверный адрес прямого подключения "
                                            "\"%1\": %2. Ожидается хост:порт:SID=имя или "
                                            "хост:порт:SN=имя.")
                                 .arg(server, reason));
}

bool isHostName(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_.-]*)$"));
    return name.match(host).hasMatch();
}

// An IPv6 address, with or without the brackets of the short connect form; the descriptor takes
// it bare.
QString ipv6Address(const QString &host)
{
    static const QRegularExpression address(
        QStringLiteral("^\\[?([0-9A-Fa-f]*:[0-9A-Fa-f:.]*)\\]?$"));
    const QRegularExpressionMatch match = address.match(host);
    if (!match.hasMatch())
        return {};
    const bool bracketOpen = host.startsWith(QLatin1Char('['));
    const bool bracketClose = host.endsWith(QLatin1Char(']'));
    return bracketOpen == bracketClose ? match.captured(1) : QString();
}

} // namespace

QString connectIdentifier(const QString &server, bool direct)
{
    const QString text = server.trimmed();
    if (!direct)
        return text;

    // From the right, so that the colons of an IPv6 host stay with the host.
    static const QRegularExpression form(QStringLiteral("^(.*):([^:]*):(SID|SN)=(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        throwBadDirectText(text, QStringLiteral("нет части :SID= или :SN="));

    QString host = match.captured(1).trimmed();
    const QString portText = match.captured(2).trimmed();
    const bool bySid = match.captured(3).compare(QLatin1String("SID"), Qt::CaseInsensitive) == 0;
    const QString name = match.captured(4).trimmed();

    if (!isHostName(host)) {
        const QString address = ipv6Address(host);
        if (address.isEmpty())
            throwBadDirectText(text, QStringLiteral("недопустимое имя хоста \"%1\"").arg(host));
        host = address;
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        throwBadDirectText(text, QStringLiteral("недопустимый порт \"%1\"").arg(portText));
    // The characters of SIDs and service names; anything else could open or close a
    // descriptor clause.
    static const QRegularExpression nameChars(QStringLiteral("^[A-Za-z0-9_$#.-]+$"));
    if (!nameChars.match(name).hasMatch()) {
        throwBadDirectText(
            text, QStringLiteral("недопустимое имя %1 \"%2\"")
                      .arg(bySid ? QStringLiteral("SID") : QStringLiteral("сервиса"), name));
    }

    return QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))"
                          "(CONNECT_DATA=(%3=%4)))")
        .arg(host)
        .arg(port)
        .arg(bySid ? QStringLiteral("SID") : QStringLiteral("SERVICE_NAME"), name);
}

} // namespace Oracle::Oci
