// A split into more pieces than it keeps open at once: the later ones wait under hidden names, and a failure
// still leaves the folder as it was.
#include "split/cut.h"
#include "split/piecename.h"
#include "split/pieceset.h"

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

namespace
{
using namespace brasvel;
namespace fs = std::filesystem;

// Pieces that wait in the hidden folder, a companion written from them, and a failure at each step: the
// folder ends as it began, or with the whole new set.
TEST(PieceSets, ParkedPiecesAndTheirCompanionCommitTogether)
{
    const struct {
        const char* name;
        bool failInCompanion;
        bool blockPieceTwo;
    } cases[] = {
        {"all well", false, false},
        {"the companion's writer throws", true, false},
        {"a piece name taken by a folder", false, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path input = dir / "x.dat";
        const std::string inputText = platform::TextOfPath(input);
        test::WriteFile(input, "old");
        test::WriteFile(dir / "x.dat_1.dat", "old 1");
        test::WriteFile(dir / "x.dat.list", "old list");
        if (c.blockPieceTwo)
            fs::create_directory(dir / "x.dat_2.dat");
        const auto before = dir.Entries();

        split::CutOptions options;
        options.companion = split::Companion{
            dir / "x.dat.list", [&](const split::FinishedPieces& pieces, platform::OutputFile& out) {
                for (std::int64_t n = 1; n <= pieces.Count(); ++n)
                    out.Write(test::ReadFile(pieces.PathOf(n)).data(), 1);
                if (c.failInCompanion)
                    throw platform::OperationCancelled();
            }};
        try {
            // Two held by descriptors, the rest in the folder.
            split::PieceSet pieces(inputText, options, 2);
            for (const char* content : {"a1", "b2", "c3", "d4", "e5"}) {
                platform::OutputFile& piece = pieces.Next();
                piece.Write(content, 2);
            }
            pieces.Commit();
            EXPECT_FALSE(c.failInCompanion || c.blockPieceTwo) << c.name;
        } catch (const std::exception&) {
            EXPECT_TRUE(c.failInCompanion || c.blockPieceTwo) << c.name;
            EXPECT_EQ(dir.Entries(), before) << c.name;
            EXPECT_EQ(test::ReadFile(dir / "x.dat_1.dat"), "old 1") << c.name;
            EXPECT_EQ(test::ReadFile(dir / "x.dat.list"), "old list") << c.name;
            continue;
        }
        EXPECT_EQ(dir.Entries().size(), 7u) << "no hidden folder left";
        EXPECT_EQ(test::ReadFile(dir / "x.dat.list"), "abcde");
        EXPECT_EQ(test::ReadFile(dir / "x.dat_1.dat"), "a1");
        EXPECT_EQ(test::ReadFile(dir / "x.dat_5.dat"), "e5");
    }
}

} // namespace
