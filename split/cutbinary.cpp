#include "split/cut.h"
#include "split/piecename.h"

#include "platform/file.h"

namespace brasvel::split
{

void CutBinary(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize, std::int64_t count)
{
    platform::InputFile input{std::filesystem::path(inputPath)};
    std::int64_t left = fileSize;
    for (std::int64_t number = 1; number <= count; ++number) {
        const std::int64_t size = number < count ? pieceSize : left;
        platform::OutputFile piece(PieceFileName(inputPath, number));
        platform::CopyBytes(input, piece, size);
        piece.Commit();
        left -= size;
    }
}

} // namespace brasvel::split
