#pragma once
// SHA-256 digests of files, as sha256sum gives them.

#include "platform/file.h"
#include "platform/progress.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace brasvel::cli
{

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const char* data, std::size_t size);
    // The digest of everything added, as 64 lowercase hex digits.
    std::string HexDigest();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// Reads `input` to its end in bounded blocks, adding each block to `digest` and handing it to `use`;
// tells `progress` the bytes read. Throws StreamReadError, OperationCancelled.
template <typename Use>
void ReadBlocks(platform::InputFile& input, Sha256& digest, platform::Progress& progress, Use use)
{
    std::unique_ptr<char[]> block(new char[std::size_t{1} << 20]);
    while (const std::size_t got = input.Read(block.get(), std::size_t{1} << 20)) {
        digest.Add(block.get(), got);
        use(block.get(), got);
        progress.Add(static_cast<std::int64_t>(got));
    }
}

} // namespace brasvel::cli
