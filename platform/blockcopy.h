#pragma once
// The block loop of the copies on both platforms; not for use outside platform/.

#include "platform/file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace brasvel::platform::detail
{

inline constexpr std::size_t kCopyBlock = std::size_t{4} << 20;

// Copies exactly `count` bytes, block by block, that `read(buffer, size)` fills (or throws), to the output's
// end, adding them to `progress`.
template <typename Read>
void CopyInBlocks(Read read, OutputFile& output, std::int64_t count, Progress* progress)
{
    if (count <= 0)
        return;
    const auto block = static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBlock));
    const auto buffer = std::make_unique_for_overwrite<char[]>(block);
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, block));
        read(buffer.get(), want);
        output.Write(buffer.get(), want);
        count -= static_cast<std::int64_t>(want);
        if (progress)
            progress->Add(static_cast<std::int64_t>(want));
    }
}

} // namespace brasvel::platform::detail
