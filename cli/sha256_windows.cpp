/*
 * Computes SHA-256 digests through Windows CNG (bcrypt): the constructor opens the provider and a
 * hash object, Add feeds the bytes in slices, and HexDigest finishes the hash into 32 bytes
 * spelled as 64 lowercase hex digits.
 */
#include "cli/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace brasvel::cli
{

// Windows' own SHA-256 (CNG).
struct Sha256::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Context()
    {
        // The hash object is destroyed before the provider it was made from; either handle may
        // still be null when the constructor failed part way.
        if (hash)
            ::BCryptDestroyHash(hash);
        if (algorithm)
            ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

namespace
{

bool Succeeded(NTSTATUS status)
{
    // An NTSTATUS is negative on failure, so zero and positive values count as success.
    return status >= 0;
}

} // namespace

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    if (!Succeeded(
            ::BCryptOpenAlgorithmProvider(&m_context->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Succeeded(::BCryptCreateHash(m_context->algorithm, &m_context->hash, nullptr, 0, nullptr, 0, 0)))
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::Add(const char* data, std::size_t size)
{
    // BCryptHashData takes at most 4 GiB - 1 at a time.
    while (size > 0) {
        // Slices of at most 1 GiB always fit in a ULONG: 3 GiB goes in as three calls of 1 GiB
        // each.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, ULONG{1} << 30));
        if (!Succeeded(::BCryptHashData(m_context->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data)),
                                        chunk, 0)))
            throw std::runtime_error("SHA-256 failed");
        data += chunk;
        size -= chunk;
    }
}

std::string Sha256::HexDigest()
{
    unsigned char digest[32];
    if (!Succeeded(::BCryptFinishHash(m_context->hash, digest, sizeof digest, 0)))
        throw std::runtime_error("SHA-256 failed");
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

} // namespace brasvel::cli
