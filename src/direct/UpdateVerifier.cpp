#include "direct/UpdateVerifier.h"

#include "base/AtomicFile.h"
#include "direct/Base64.h"

#include <openssl/evp.h>

#include <memory>

namespace kestrovan {

namespace {
constexpr std::size_t ed25519PublicKeyBytes = 32;
constexpr std::size_t signatureBytes = 64;

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}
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

bool verifyRelease(const FeedItem& item, const std::vector<std::uint8_t>& publicKey) {
    const auto statement = releaseStatement(item);
    const auto signature = decodeBase64(item.releaseSignature);
    return statement && signature &&
           verifyEd25519(publicKey, *signature,
                         std::span(reinterpret_cast<const std::uint8_t*>(statement->data()), statement->size()));
}

std::optional<std::string> verifyDownload(const std::filesystem::path& file, const FeedItem& item,
                                          const std::vector<std::uint8_t>& publicKey) {
    const std::int64_t expectedLength = item.length;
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
    const auto signature = decodeBase64(item.signature);
    if (!signature || !verifyEd25519(publicKey, *signature,
                                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
        return refuse("the update's signature does not match");
    }
    // Signed, but perhaps another build's: it must be the one the statement names.
    if (sha256Hex(bytes) != item.sha256) {
        return refuse("the update is not the one its release statement describes");
    }
    return std::nullopt;
}

}  // namespace kestrovan
