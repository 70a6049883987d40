/*
 * Wraps OpenSSL for the emulator's encodings, digests, MACs, random values and its one RSA key.
 * Encoders and digests return raw bytes in std::string. Decoders report bad input by returning
 * false and leave the output untouched, while OpenSSL failures in digests, HMACs and random bytes
 * throw std::runtime_error. The RSA key is generated lazily on first use and serves both publicPem
 * and decryptPkcs1.
 */
#include "crypto.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <stdexcept>
#include <vector>

namespace localcloud::crypto {

namespace {

std::string digest(const EVP_MD* md, std::string_view data)
{
    // EVP_MAX_MD_SIZE fits every digest, and length receives the actual size, e.g. 16 for MD5 and
    // 32 for SHA-256.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1) {
        throw std::runtime_error("digest failed");
    }
    return std::string(reinterpret_cast<char*>(out), length);
}

std::string hmac(const EVP_MD* md, std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC returns null on failure, which becomes an exception.
    if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &length)) {
        throw std::runtime_error("hmac failed");
    }
    return std::string(reinterpret_cast<char*>(out), length);
}

} // namespace

std::string base64Encode(std::string_view data)
{
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes, plus a terminating
    // NUL; e.g. 5 bytes need 8 + 1. The resize drops the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

bool base64Decode(std::string_view text, std::string& out)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // Line breaks and spaces are skipped so that wrapped base64 decodes; any other character
        // outside the standard alphabet fails.
        if (c == '\r' || c == '\n' || c == ' ') {
            continue;
        }
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/' || c == '=';
        if (!valid) {
            return false;
        }
        clean.push_back(c);
    }
    // EVP_DecodeBlock takes only whole 4-character groups, so unpadded input must go through
    // base64UrlDecode.
    if (clean.size() % 4 != 0) {
        return false;
    }
    std::string buffer(clean.size() / 4 * 3 + 1, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buffer.data()),
        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (length < 0) {
        return false;
    }
    std::size_t size = static_cast<std::size_t>(length);
    // EVP_DecodeBlock counts padding as zero bytes.
    if (!clean.empty() && clean.back() == '=') {
        // E.g. 8 characters ending in == report 6 bytes, and the two padding characters bring this
        // to 4.
        --size;
        if (clean.size() >= 2 && clean[clean.size() - 2] == '=') {
            --size;
        }
    }
    buffer.resize(size);
    out = std::move(buffer);
    return true;
}

std::string base64UrlEncode(std::string_view data)
{
    std::string text = base64Encode(data);
    for (char& c : text) {
        if (c == '+') {
            c = '-';
        } else if (c == '/') {
            c = '_';
        }
    }
    // Padding is stripped; e.g. 1 byte encodes to 4 characters, of which 2 remain.
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

bool base64UrlDecode(std::string_view text, std::string& out)
{
    std::string standard(text);
    for (char& c : standard) {
        if (c == '-') {
            c = '+';
        } else if (c == '_') {
            c = '/';
        } else if (c == '+' || c == '/' || c == '=') {
            return false;
        }
    }
    // Padding is restored up to a multiple of 4, e.g. 22 characters get two '='.
    while (standard.size() % 4 != 0) {
        standard.push_back('=');
    }
    return base64Decode(standard, out);
}

std::string hmacSha1(std::string_view key, std::string_view data)
{
    return hmac(EVP_sha1(), key, data);
}
std::string hmacSha256(std::string_view key, std::string_view data)
{
    return hmac(EVP_sha256(), key, data);
}
std::string md5(std::string_view data)
{
    return digest(EVP_md5(), data);
}
std::string sha256(std::string_view data)
{
    return digest(EVP_sha256(), data);
}

std::string toHex(std::string_view data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char c : data) {
        // High nibble first, in lowercase.
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

std::string randomBytes(std::size_t count)
{
    std::string out(count, '\0');
    // A failure of RAND_bytes becomes an exception instead of returning unfilled bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return out;
}

std::string randomHex(std::size_t byteCount)
{
    return toHex(randomBytes(byteCount));
}

std::string uuid4()
{
    std::string bytes = randomBytes(16);
    // Sets the version nibble to 4 and the top variant bits to 10, as a random UUID requires.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    const std::string hex = toHex(bytes);
    // Splits the 32 hex digits as 8-4-4-4-12.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
        + hex.substr(20);
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // Only the length leaks: unequal lengths return at once, while equal ones compare every byte
    // wherever the first difference lies.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

struct RsaKey::Impl {
    EVP_PKEY* key = nullptr;
    std::string publicPem;

    // Owns the key and frees it on destruction.
    ~Impl() { EVP_PKEY_free(key); }
};

RsaKey::RsaKey() = default;

RsaKey::~RsaKey() = default;

const RsaKey::Impl& RsaKey::impl() const
{
    // call_once makes concurrent first callers share one generated key; if generation throws,
    // call_once lets a later call try again.
    std::call_once(m_once, [this] {
        auto impl = std::make_unique<Impl>();
        impl->key = EVP_RSA_gen(2048);
        if (!impl->key) {
            throw std::runtime_error("cannot generate an RSA key");
        }
        BIO* bio = BIO_new(BIO_s_mem());
        // The public half is written in PEM; the memory BIO's data is not NUL-terminated, so its
        // length is used.
        PEM_write_bio_PUBKEY(bio, impl->key);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        impl->publicPem.assign(data, static_cast<std::size_t>(length));
        BIO_free(bio);
        // m_impl is set last, so it only ever holds a complete key.
        m_impl = std::move(impl);
    });
    return *m_impl;
}

const std::string& RsaKey::publicPem() const
{
    return impl().publicPem;
}

bool RsaKey::decryptPkcs1(std::string_view ciphertext, std::string& plain) const
{
    // impl() may generate the key here on first use.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(impl().key, nullptr);
    if (!ctx) {
        return false;
    }
    // Each step runs only while the earlier ones succeeded; the context is freed on every path
    // after it is created.
    bool ok = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
    std::size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(ciphertext.data());
    // The first call, with a null buffer, asks for the largest possible plaintext size; the second
    // decrypts and sets length to the real size.
    ok = ok && EVP_PKEY_decrypt(ctx, nullptr, &length, in, ciphertext.size()) == 1;
    std::vector<unsigned char> out(length);
    ok = ok && EVP_PKEY_decrypt(ctx, out.data(), &length, in, ciphertext.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    // plain keeps its old value when decryption fails.
    if (ok) {
        plain.assign(reinterpret_cast<char*>(out.data()), length);
    }
    return ok;
}

} // namespace localcloud::crypto
