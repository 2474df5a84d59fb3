// A split into more pieces than it keeps open at once: the later ones wait under hidden names, and a failure
// still leaves the folder as it was.
#include "split/cut.h"
#include "split/piecename.h"

#include "platform/fileerror.h"

#include "platform/pathtext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using brasvel::platform::TextOfPath;
using namespace brasvel;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

constexpr int kPieces = 300;

std::string Numbered()
{
    std::string content;
    for (int i = 0; i < kPieces; ++i)
        content += static_cast<char>('A' + i % 26);
    return content;
}

TEST(PieceSets, ManyPiecesAllOrNothing)
{
    TempDir dir;
    const fs::path input = dir / "x.dat";
    const std::string content = Numbered();
    WriteFile(input, content);
    ASSERT_EQ(split::CutBySize(TextOfPath(input), kPieces, 1), split::CutOutcome::Done);
    for (int number = 1; number <= kPieces; ++number)
        ASSERT_EQ(ReadFile(split::PieceFileName(TextOfPath(input), number)), content.substr(number - 1, 1));
    EXPECT_EQ(dir.Entries().size(), 1u + kPieces);

    TempDir blocked;
    const fs::path second = blocked / "x.dat";
    WriteFile(second, content);
    fs::create_directory(split::PieceFileName(TextOfPath(second), kPieces - 10));
    EXPECT_THROW(split::CutBySize(TextOfPath(second), kPieces, 1), platform::FileCreateError);
    EXPECT_EQ(blocked.Entries().size(), 2u) << "no piece and no temporary file";
}

} // namespace
