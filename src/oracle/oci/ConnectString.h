#pragma once

#include <QString>

namespace Oracle::Oci {

// The connect identifier handed to the client for a server text. Without the Direct option the
// text is a TNS alias (or any identifier the client understands) and goes as typed. With it the
// text is host:port:SID=name or host:port:SN=name and becomes a full connect descriptor; each
// part is checked first, so that a typed text can never add fragments of its own to the
// descriptor. Throws OracleError (ORA-12162) when a direct text does not have that form.
QString connectIdentifier(const QString &server, bool direct);

} // namespace Oracle::Oci
