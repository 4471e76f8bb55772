#pragma once

#include <QString>
#include <QStringList>

namespace Oracle::Oci {

// How deep IFILE includes may nest; deeper ones (and include cycles) are not read.
constexpr int MaxTnsIncludeDepth = 8;

// The aliases defined in a tnsnames.ora file and in the files it includes, upper case, sorted,
// each once. Malformed entries are skipped, as the client itself skips them.
QStringList readTnsAliases(const QString &filePath);

// The tnsnames.ora the console lists aliases from: in TNS_ADMIN, then in
// ORACLE_HOME/network/admin, then in network/admin beside the client library. Empty when none
// of them holds the file.
QString tnsNamesFile();

} // namespace Oracle::Oci
