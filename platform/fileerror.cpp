#include "platform/fileerror.h"

#include <cstring>
#include <system_error>

namespace brasvel::platform
{

std::string SystemReason(int error)
{
    std::string reason = std::strerror(error);
    while (!reason.empty()) {
        const unsigned char last = static_cast<unsigned char>(reason.back());
        if (last > ' ' && last != '.' && last != 0x7F)
            break;
        reason.pop_back();
    }
    return reason;
}

std::string AbsolutePathText(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).string();
}

FileOpenError::FileOpenError(const std::filesystem::path& path, int error)
    : FileError("Cannot open file \"" + AbsolutePathText(path) + "\". " + SystemReason(error))
{
}

FileCreateError::FileCreateError(const std::filesystem::path& path, int error)
    : FileError("Cannot create file \"" + AbsolutePathText(path) + "\". " + SystemReason(error))
{
}

ContentKeptError::ContentKeptError(const std::filesystem::path& target, int error,
                                   const std::filesystem::path& kept)
    : FileError("Cannot write file \"" + AbsolutePathText(target) + "\". " + SystemReason(error) +
                ". The new content is kept in \"" + AbsolutePathText(kept) + "\"")
{
}

StreamReadError::StreamReadError() : FileError("Stream read error") {}

StreamWriteError::StreamWriteError() : FileError("Stream write error") {}

} // namespace brasvel::platform
