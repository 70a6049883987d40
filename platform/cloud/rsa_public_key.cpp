/*
 * Encrypts a short text with an RSA public key through OpenSSL's EVP interface. parseKey reads a
 * PEM or base64 DER public key. rsaEncryptToBase64 checks that the key is RSA, asks for the output
 * size with a first encrypt call, then encrypts with a second. The unique_ptr deleters free each
 * OpenSSL object on every exit, including exits by a throw.
 */
#include "platform/cloud/rsa_public_key.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace vandrel::platform::cloud {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::unique_ptr<EVP_PKEY, KeyFree> parseKey(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    // PEM_read_bio_PUBKEY reads a "BEGIN PUBLIC KEY" block, so a "BEGIN RSA PUBLIC KEY" block
    // yields null.
    if (trimmed.startsWith("-----BEGIN")) {
        // The memory BIO reads trimmed in place, and trimmed lives for the whole of this scope.
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(trimmed.constData(), int(trimmed.size())));
        return std::unique_ptr<EVP_PKEY, KeyFree>(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    }
    const auto der = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    // Text that is not valid base64 gives a null key rather than a partly decoded one.
    if (!der) {
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.decoded.constData());
    // d2i_PUBKEY returns null on bytes that are not a DER public key, and the caller reports that.
    return std::unique_ptr<EVP_PKEY, KeyFree>(d2i_PUBKEY(nullptr, &bytes, long(der.decoded.size())));
}

} // namespace

QByteArray rsaEncryptToBase64(const QByteArray& publicKey, const QByteArray& plain)
{
    const auto key = parseKey(publicKey);
    // A null key and a key of another type, such as EC, fail with the same message.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        throw RsaKeyError("the public key is not an RSA key");
    }
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    // The first EVP_PKEY_encrypt has no output buffer and only reports the size needed, for
    // example 256 bytes for a 2048-bit key.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_encrypt(context.get(), nullptr, &length, in, size_t(plain.size())) <= 0) {
        throw RsaKeyError("RSA encryption is unavailable with this key");
    }
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    // PKCS#1 v1.5 padding takes 11 bytes, so a 2048-bit key accepts at most 245 bytes of plain
    // text; longer text fails here.
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in, size_t(plain.size()))
        <= 0) {
        throw RsaKeyError("the text is too long for the key");
    }
    // The second call writes the actual length back, and the buffer is cut to it.
    out.resize(qsizetype(length));
    return out.toBase64();
}

} // namespace vandrel::platform::cloud
