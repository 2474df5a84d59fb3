#include "split/cut.h"
#include "split/piecename.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using brasvel::platform::TextOfPath;
using namespace brasvel::split;
using brasvel::test::TempDir;
namespace fs = std::filesystem;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

char ByteAt(const fs::path& path, std::int64_t offset)
{
    std::ifstream file(path, std::ios::binary);
    char byte = '?';
    EXPECT_TRUE(file.seekg(offset) && file.get(byte)) << path << " at " << offset;
    return byte;
}

// Writes `bytes` at `offset` of an existing file.
void WriteAt(const fs::path& path, std::int64_t offset, std::string_view bytes)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.flush()) << path << " at " << offset;
}

// Pieces past 2 GiB of a file past 4 GiB on the byte-exact route; the input is sparse, the pieces are not
// (about 4 GiB of writing, a few seconds).
TEST(BigFile, PartsPastFourGiB)
{
    TempDir dir;
    if (fs::space(dir.Path()).available < 12 * kGiB)
        GTEST_SKIP() << "needs 12 GiB of free disk";
    const fs::path input = dir / "big.bin";
    const std::int64_t size = 4 * kGiB + 5;
    const std::int64_t piece = size / 2;
    const std::int64_t samples[] = {0,     2 * kGiB - 1, 2 * kGiB, piece - 1,
                                    piece, 4 * kGiB - 1, 4 * kGiB, size - 1};
    {
        brasvel::test::WriteFile(input, "");
        fs::resize_file(input, static_cast<std::uintmax_t>(size));
        char mark = 'a';
        for (const std::int64_t offset : samples) {
            WriteAt(input, offset, {&mark, 1});
            ++mark;
        }
    }

    ASSERT_EQ(CutIntoParts(TextOfPath(input), size, 2), CutOutcome::Done);

    const std::int64_t starts[] = {0, piece, size};
    for (int number = 1; number <= 2; ++number)
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(PieceFileName(TextOfPath(input), number))),
                  starts[number] - starts[number - 1]);
    // The byte of the input at `offset`, read from the piece that holds it.
    const auto inPieces = [&](std::int64_t offset) {
        const int number = offset < starts[1] ? 1 : 2;
        return ByteAt(PieceFileName(TextOfPath(input), number), offset - starts[number - 1]);
    };
    char mark = 'a';
    for (const std::int64_t offset : samples)
        EXPECT_EQ(inPieces(offset), mark++) << "offset " << offset;
    for (const std::int64_t offset : {std::int64_t{1}, kGiB, 3 * kGiB, size - 2})
        EXPECT_EQ(inPieces(offset), '\0') << "offset " << offset;
    EXPECT_EQ(dir.Entries().size(), 3u);
}

// A text past 4 GiB on the text route by size: the guard byte of a piece that ends past 4 GiB on a lead byte is read there (about 8 GiB of writing).
TEST(BigFile, TextPastFourGiBBySize)
{
    brasvel::platform::SetAnsiCodePage(936);
    TempDir dir;
    if (fs::space(dir.Path()).available < 12 * kGiB)
        GTEST_SKIP() << "needs 12 GiB of free disk";
    const fs::path input = dir / "big.txt";
    const std::int64_t size = 4 * kGiB + 100;
    const std::int64_t piece = kGiB + 1;
    // Piece 4 would end past 4 GiB on the lead byte of a character: it takes the second byte too.
    const std::int64_t lead = 4 * piece - 1;
    {
        std::ofstream file(input, std::ios::binary);
        const std::string block(std::size_t{1} << 20, 'x');
        for (std::int64_t at = 0; at < size; at += static_cast<std::int64_t>(block.size()))
            file.write(block.data(), std::min<std::int64_t>(size - at, block.size()));
        ASSERT_TRUE(file.flush());
    }
    WriteAt(input, lead, "\xD6\xD0");
    WriteAt(input, 3 * kGiB, "a");
    WriteAt(input, size - 1, "z");

    ASSERT_EQ(CutBySize(TextOfPath(input), size, piece), CutOutcome::Done);

    const std::int64_t starts[] = {0, piece, 2 * piece, 3 * piece, 4 * piece + 1, size};
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(PieceFileName(TextOfPath(input), number))),
                  starts[number] - starts[number - 1])
            << "piece " << number;
    EXPECT_FALSE(fs::exists(PieceFileName(TextOfPath(input), 6)));
    EXPECT_EQ(ByteAt(PieceFileName(TextOfPath(input), 3), 3 * kGiB - starts[2]), 'a');
    EXPECT_EQ(ByteAt(PieceFileName(TextOfPath(input), 4), lead - starts[3]), '\xD6');
    EXPECT_EQ(ByteAt(PieceFileName(TextOfPath(input), 4), lead + 1 - starts[3]), '\xD0');
    EXPECT_EQ(ByteAt(PieceFileName(TextOfPath(input), 5), 0), 'x');
    EXPECT_EQ(ByteAt(PieceFileName(TextOfPath(input), 5), size - 1 - starts[4]), 'z');
    EXPECT_EQ(dir.Entries().size(), 6u);
}

} // namespace
