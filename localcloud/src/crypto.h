#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Small wrappers over OpenSSL for the signatures, digests and keys that the emulated protocols use.
namespace localcloud::crypto {

std::string base64Encode(std::string_view data);
// Decodes standard base64; returns false on malformed input.
bool base64Decode(std::string_view text, std::string& out);
std::string base64UrlEncode(std::string_view data);
bool base64UrlDecode(std::string_view text, std::string& out);

std::string hmacSha1(std::string_view key, std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string md5(std::string_view data);
std::string sha256(std::string_view data);
std::string toHex(std::string_view data);

// Bytes from the operating system's secure generator.
std::string randomBytes(std::size_t count);
std::string randomHex(std::size_t byteCount);
std::string uuid4();

// Comparison whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

// An RSA key pair made at start-up; the public half is published, the private half decrypts
// passwords that clients encrypt with PKCS#1 v1.5 padding. The key is made on first use, so that
// neither start-up nor a stop waits for its generation.
class RsaKey {
public:
    RsaKey();
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    const std::string& publicPem() const;
    // Returns false when the ciphertext does not decrypt under this key.
    bool decryptPkcs1(std::string_view ciphertext, std::string& plain) const;

private:
    struct Impl;
    const Impl& impl() const;

    mutable std::once_flag m_once;
    mutable std::unique_ptr<Impl> m_impl;
};

} // namespace localcloud::crypto
