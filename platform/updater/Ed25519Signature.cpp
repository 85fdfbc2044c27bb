/*
 * Checks one message against one signature and key with OpenSSL's one-shot verification; a wrong
 * size, a failed setup and a mismatch all come back as false.
 */
#include "platform/updater/Ed25519Signature.hpp"

#include <memory>

#include <openssl/evp.h>

namespace platform::updater {

namespace {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// The two deleters let unique_ptr free the OpenSSL objects on each return path.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool verifyEd25519(const std::vector<std::uint8_t>& publicKey, const std::vector<std::uint8_t>& signature,
                   const std::vector<std::uint8_t>& message)
{
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return false;
    // The digest is null because Ed25519 does its own hashing.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 0 for a mismatch and may return other values for errors, so only 1 counts.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

} // namespace platform::updater
