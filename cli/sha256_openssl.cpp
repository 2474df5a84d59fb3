/*
 * Computes SHA-256 digests through OpenSSL's EVP interface: the constructor starts a context, Add
 * feeds bytes into it, and HexDigest finishes it and spells the result in hex.
 */
#include "cli/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace brasvel::cli
{

struct Sha256::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    // EVP_MD_CTX_new may give null, so both its result and the init are checked before any Add can
    // use the context.
    if (!m_context->context || EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::Add(const char* data, std::size_t size)
{
    if (EVP_DigestUpdate(m_context->context, data, size) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::string Sha256::HexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context->context, digest, &size) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: a byte 0xAB becomes "ab", so the 32 bytes of SHA-256 give 64 digits.
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

} // namespace brasvel::cli
