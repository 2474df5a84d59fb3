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

// Every byte of every finished piece, as the companion reads them back, a few at a time.
std::string ReadBack(const split::FinishedPieces& pieces)
{
    std::string all;
    for (std::int64_t n = 1; n <= pieces.Count(); ++n) {
        std::string piece;
        char bytes[3];
        while (const std::size_t got = pieces.ReadAt(n, static_cast<std::int64_t>(piece.size()), bytes, 3))
            piece.append(bytes, got);
        EXPECT_EQ(static_cast<std::int64_t>(piece.size()), pieces.SizeOf(n)) << "piece " << n;
        all += piece;
    }
    return all;
}

// Files and folders under the folder, hidden ones too, at any depth.
std::size_t EntriesBelow(const fs::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder))
        ++count;
    return count;
}

// The same pieces held by descriptors, some held and the rest in the spool, or all in the spool; a companion
// read from them and a failure at each step: the folder ends as it began, or with the whole new set, the
// same whichever way the pieces waited.
TEST(PieceSets, HeldAndSpooledPiecesCommitTheSame)
{
    constexpr int kPieces = 40;
#ifdef _WIN32
    constexpr std::size_t kLinks = 0;
#else
    constexpr std::size_t kLinks = 1;
#endif
    const struct {
        const char* name;
        bool failInCompanion;
        bool blockPieceTwo;
        bool drop;
    } cases[] = {
        {"all well", false, false, false},
        {"the companion's writer throws", true, false, false},
        {"a piece name taken by a folder", false, true, false},
        {"dropped before the commit, as a cancel does", false, false, true},
    };
    for (const std::size_t heldOpen : {std::size_t{100}, std::size_t{2}, std::size_t{0}}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + ", " + std::to_string(heldOpen) + " held";
            test::TempDir dir;
            const fs::path input = dir / "x.dat";
            const std::string inputText = platform::TextOfPath(input);
            test::WriteFile(input, "old");
            test::WriteFile(dir / "x.dat_1.dat", "old 1");
            test::WriteFile(dir / "x.dat_30.dat", "old 30");
            test::WriteFile(dir / "x.dat.list", "old list");
#ifndef _WIN32
            // A replaced piece keeps its mode; one with another name (a hard link) is written in place.
            fs::permissions(dir / "x.dat_30.dat",
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            test::WriteFile(dir / "x.dat_20.dat", "old 20");
            fs::create_hard_link(dir / "x.dat_20.dat", dir / "link20");
#endif
            if (c.blockPieceTwo)
                fs::create_directory(dir / "x.dat_2.dat");
            const auto before = dir.Entries();

            std::string expected;
            split::CutOptions options;
            options.companion = split::Companion{
                dir / "x.dat.list", [&](const split::FinishedPieces& pieces, platform::OutputFile& out) {
                    const std::string all = ReadBack(pieces);
                    out.Write(all.data(), all.size());
                    if (c.failInCompanion)
                        throw platform::OperationCancelled();
                }};
            try {
                split::PieceSet pieces(inputText, options, heldOpen);
                for (int n = 1; n <= kPieces; ++n) {
                    // Pieces of different sizes, one of them empty.
                    const std::string content = n == 7 ? "" : std::to_string(n) + std::string(n % 5, '.');
                    expected += content;
                    pieces.Next().Write(content.data(), content.size());
                }
                // Where files need names, those that wait on their own have them; none in the spool does.
                const std::size_t named =
                    platform::DescriptorsForStaging() == 0 ? std::min<std::size_t>(heldOpen, kPieces) : 0;
                EXPECT_LE(EntriesBelow(dir.Path()), before.size() + 3 + named)
                    << name << ": no file a piece in the spool while they wait";
                if (!c.drop) {
                    pieces.Commit();
                    EXPECT_FALSE(c.failInCompanion || c.blockPieceTwo) << name;
                }
            } catch (const std::exception&) {
                EXPECT_TRUE(c.failInCompanion || c.blockPieceTwo) << name;
            }
            if (c.failInCompanion || c.blockPieceTwo || c.drop) {
                EXPECT_EQ(dir.Entries(), before) << name;
                EXPECT_EQ(test::ReadFile(dir / "x.dat_1.dat"), "old 1") << name;
                EXPECT_EQ(test::ReadFile(dir / "x.dat.list"), "old list") << name;
                continue;
            }
            EXPECT_EQ(EntriesBelow(dir.Path()), 2u + kPieces + kLinks) << name << ": no hidden folder left";
            EXPECT_EQ(test::ReadFile(dir / "x.dat.list"), expected) << name;
            std::string joined;
            for (const std::string& piece : test::PieceContents(input))
                joined += piece;
            EXPECT_EQ(joined, expected) << name;
            EXPECT_EQ(test::ReadFile(dir / "x.dat_7.dat"), "") << name;
#ifndef _WIN32
            EXPECT_EQ(test::ReadFile(dir / "link20"), "20") << name;
            EXPECT_EQ(fs::status(dir / "x.dat_30.dat").permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                << name;
#endif
        }
    }
}

} // namespace
