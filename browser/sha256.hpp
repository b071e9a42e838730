#pragma once
// SHA-256 (FIPS 180-4), for certificate fingerprints and public-key pins:
// the Windows build has no crypto library below the window, and these need
// no more than the digest.
#include <array>
#include <cstdint>
#include <string_view>

namespace browser::detail {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `bytes` (any content, NULs included).
Sha256Digest sha256(std::string_view bytes);

}  // namespace browser::detail
