#pragma once
// Ed25519 signatures of downloaded archives, checked with OpenSSL.

#include <cstdint>
#include <vector>

namespace platform::updater {

// False for a key that is not 32 bytes, a signature that is not 64 bytes, or a mismatch.
bool verifyEd25519(const std::vector<std::uint8_t>& publicKey, const std::vector<std::uint8_t>& signature,
                   const std::vector<std::uint8_t>& message);

} // namespace platform::updater
