#include "direct/UpdateVerifier.h"

#include "base/AtomicFile.h"
#include "direct/Base64.h"

#include <openssl/evp.h>

#include <memory>

namespace kestrovan {

namespace {
constexpr std::size_t ed25519PublicKeyBytes = 32;
constexpr std::size_t signatureBytes = 64;
}  // namespace

bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
                   std::span<const std::uint8_t> message) {
    if (publicKey.size() != ed25519PublicKeyBytes || signature.size() != signatureBytes) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<std::string> verifyDownload(const std::filesystem::path& file, std::int64_t expectedLength,
                                          const std::string& signatureBase64,
                                          const std::vector<std::uint8_t>& publicKey) {
    const auto refuse = [&](std::string reason) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return std::optional<std::string>(std::move(reason));
    };
    if (expectedLength <= 0) {
        return refuse("the update has no length");
    }
    std::string bytes;
    const auto limit = static_cast<std::size_t>(expectedLength);
    if (const std::error_code error = readFileLimited(file, limit, bytes)) {
        return refuse(error == std::errc::file_too_large ? "the update is longer than announced"
                                                         : "the update could not be read: " + error.message());
    }
    if (bytes.size() != limit) {
        return refuse("the update is shorter than announced");
    }
    const auto signature = decodeBase64(signatureBase64);
    if (!signature || !verifyEd25519(publicKey, *signature,
                                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
        return refuse("the update's signature does not match");
    }
    return std::nullopt;
}

}  // namespace kestrovan
