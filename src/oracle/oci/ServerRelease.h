#pragma once

#include <QString>

#include <cstdint>

namespace Oracle::Oci {

// The five-number version ("19.22.0.0.0") packed into the number the client's release call
// returns. Servers from release 18 on pack their parts differently from older ones.
QString versionFromRelease(std::uint32_t packed);

// The five-number version in a server banner. From release 18 on the "Release" line always
// reads NN.0.0.0.0 and the update is on a "Version" line, which wins when present. Empty when
// the banner holds no version.
QString versionFromBanner(const QString &banner);

} // namespace Oracle::Oci
