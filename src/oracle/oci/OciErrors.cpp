#include "OciErrors.h"

#include <QByteArray>

#include <algorithm>
#include <array>

namespace Oracle::Oci {

using namespace Api;

OracleError readError(const ClientFunctions &client, void *handle, ub4 handleType, sword status)
{
    if (status == OCI_INVALID_HANDLE) {
        return OracleError(-1, QStringLiteral("Клиент Oracle отклонил вызов: недопустимый "
                                              "дескриптор (OCI_INVALID_HANDLE)."));
    }
    int firstCode = 0;
    QStringList texts;
    if (handle) {
        QByteArray buffer(int(OCI_ERROR_MAXMSG_SIZE2), '\0');
        for (ub4 record = 1;; ++record) {
            sb4 code = 0;
            buffer.fill('\0');
            const sword got = client.errorGet(handle, record, nullptr, &code,
                                              reinterpret_cast<OraText *>(buffer.data()),
                                              ub4(buffer.size()), handleType);
            if (got != OCI_SUCCESS)
                break;
            if (record == 1)
                firstCode = code;
            const QString text = QString::fromUtf8(buffer.constData()).trimmed();
            if (!text.isEmpty())
                texts << text;
        }
    }
    if (texts.isEmpty()) {
        return OracleError(firstCode ? firstCode : -1,
                           QStringLiteral("Клиент Oracle сообщил об ошибке без описания (код "
                                          "возврата %1).")
                               .arg(status));
    }
    return OracleError(firstCode, texts.join(QLatin1Char('\n')));
}

void check(const ClientFunctions &client, OCIError *errorHandle, sword status)
{
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return;
    throw readError(client, errorHandle, OCI_HTYPE_ERROR, status);
}

bool isConnectionLostCode(int code)
{
    // The last three end a call that ran past the call timeout: the network may be silent
    // for good, so the connection is not trusted further.
    static constexpr std::array codes = {
        22,    28,    31,    45,    378,   602,   603,   609,   1012,  1041,
        1043,  1089,  1092,  2396,  3113,  3114,  3122,  3135,  12153, 12537,
        12547, 12570, 12583, 27146, 28511, 56600, 3136,  3156,  12161};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace Oracle::Oci
