// What a split tells before it puts its pieces in place: the count, known before cutting on the byte route and
// asked once the set waits on every route; and the earlier pieces that its names would meet.
#include "split/cut.h"
#include "split/earlierpieces.h"
#include "split/piececount.h"
#include "split/piecename.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

namespace
{
using namespace brasvel;
using namespace brasvel::split;
using platform::TextOfPath;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Selects the cut a case runs; the run lambda maps each value to one Cut function.
enum class Op { BySize, IntoParts, AtMarker, LinesBySize };

TEST(BeforeCommit, IsAskedWithTheCountWhileTheEarlierSetIsUntouched)
{
    platform::SetAnsiCodePage(936);
    // In the guard case, pieces of 3 from 61 62 D6 D0 CE C4 become two, because the first piece
    // takes D0 to keep D6 D0 whole. The count is known ahead only on the byte route.
    const struct {
        const char* name;
        const char* fileName;
        std::string content;
        Op op;
        std::int64_t value;
        std::int64_t count;
        std::optional<std::int64_t> knownBefore; // what PiecesBySize / PiecesIntoParts tell
    } cases[] = {
        {"bytes by size", "x.dat", "0123456789", Op::BySize, 3, 3, 3},
        {"text by size, a guard byte", "x.txt", test::Hex("61 62 D6 D0 CE C4"), Op::BySize, 3, 2, std::nullopt},
        {"bytes into parts", "x.dat", "0123456789", Op::IntoParts, 4, 4, 4},
        {"text into parts", "x.txt", "0123456789", Op::IntoParts, 4, 4, std::nullopt},
        {"at a marker", "x.dat", "a1a2a3", Op::AtMarker, 0, 4, std::nullopt},
        {"lines by size", "x.txt", "ab\ncd\nef\n", Op::LinesBySize, 3, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path input = dir / c.fileName;
        const std::string path = TextOfPath(input);
        WriteFile(input, c.content);
        // Six older pieces exist, more than any case cuts, so the untouched set can be checked
        // while the question is asked.
        for (int number = 1; number <= 6; ++number)
            WriteFile(PieceFileName(path, number), "old");
        // The folder's state, which a refused split must leave unchanged.
        const auto before = test::FolderSnapshot(dir.Path());
        const auto size = static_cast<std::int64_t>(c.content.size());

        if (c.op == Op::BySize)
            EXPECT_EQ(PiecesBySize(path, size, c.value), c.knownBefore) << c.name;
        if (c.op == Op::IntoParts)
            EXPECT_EQ(PiecesIntoParts(path, size, c.value), c.knownBefore) << c.name;

        // Each case runs twice: once refusing at beforeCommit, once agreeing.
        for (const bool yes : {false, true}) {
            std::vector<std::int64_t> asked;
            int companions = 0;
            std::int64_t told = 0;
            CutOptions options{.pieceCount = &told};
            // Records each count asked and checks, at that moment, that piece 1 still holds the
            // older text.
            options.beforeCommit = [&](std::int64_t count) {
                asked.push_back(count);
                EXPECT_EQ(test::ReadFile(PieceFileName(path, 1)), "old") << c.name << ": nothing in place yet";
                return yes;
            };
            options.companion = Companion{dir / "x.list", [&](const FinishedPieces&, platform::OutputFile&) {
                                              ++companions;
                                          }};
            const auto run = [&] {
                switch (c.op) {
                case Op::BySize:
                    return CutBySize(path, size, c.value, nullptr, options);
                case Op::IntoParts:
                    return CutIntoParts(path, size, c.value, nullptr, options);
                case Op::AtMarker:
                    return CutByString(path, "a", nullptr, options);
                case Op::LinesBySize:
                    // Breaks out to the call after the switch, which also serves as the function's
                    // final return.
                    break;
                }
                return CutLinesBySize(path, size, c.value, nullptr, options);
            };
            if (!yes) {
                // A refusal surfaces as OperationCancelled, with the folder and the companion
                // untouched.
                EXPECT_THROW(run(), platform::OperationCancelled) << c.name;
                EXPECT_EQ(test::FolderSnapshot(dir.Path()), before) << c.name << ": 否 leaves the folder as it was";
                EXPECT_EQ(companions, 0) << c.name << ": asked before the companion is written";
            } else {
                EXPECT_EQ(run(), CutOutcome::Done) << c.name;
                // pieceCount receives the same count that beforeCommit was asked with.
                EXPECT_EQ(told, c.count) << c.name;
                EXPECT_NE(test::ReadFile(PieceFileName(path, 1)), "old") << c.name;
                EXPECT_EQ(companions, 1) << c.name;
            }
            // Asked exactly once, with the final count, whether the split goes ahead or not.
            EXPECT_EQ(asked, std::vector<std::int64_t>{c.count}) << c.name;
        }
    }
}

TEST(BeforeCommit, NoCountBeforeCuttingWhenNothingIsCut)
{
    // No count is known before cutting when there is nothing to cut: a piece size equal to the
    // file, more parts than bytes, or one part. With the remainder apart, 10 bytes in pieces of 3
    // make 4. The byte route forced on a .txt gives 3 ahead. The text route gives no count ahead.
    EXPECT_EQ(PiecesBySize("x.dat", 10, 10), std::nullopt);
    EXPECT_EQ(PiecesIntoParts("x.dat", 10, 11), std::nullopt);
    EXPECT_EQ(PiecesIntoParts("x.dat", 10, 1), std::nullopt);
    EXPECT_EQ(PiecesBySize("x.dat", 10, 3, {.remainderApart = true}), 4);
    EXPECT_EQ(PiecesBySize("x.txt", 10, 3, {.route = Route::Bytes}), 3);
    EXPECT_EQ(PiecesIntoParts("x.dat", 10, 2, {.route = Route::Text}), std::nullopt);
}

TEST(EarlierPieces, CountsThoseReplacedAndThoseThatFollowWithoutAGap)
{
    // replaced counts the existing pieces numbered 1 to count; beyond counts those that follow
    // count with no gap. For {2, 4, 5} and count 3, only 2 is replaced, and 4 and 5 follow without
    // a gap. For {1, 2, 3, 5, 6} the missing 4 keeps beyond at 0.
    const struct {
        const char* name;
        std::set<int> existing;
        std::int64_t count;
        std::int64_t replaced;
        std::int64_t beyond;
    } cases[] = {
        {"none", {}, 3, 0, 0},
        {"a longer set", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, 3, 7},
        {"a shorter set", {1, 2}, 3, 2, 0},
        {"as long", {1, 2, 3}, 3, 3, 0},
        {"a gap after the set", {1, 2, 3, 5, 6}, 3, 3, 0},
        {"holes in the set", {2, 4, 5}, 3, 1, 2},
        {"only beyond", {4}, 3, 0, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = TextOfPath(dir / "log.txt");
        for (const int number : c.existing)
            WriteFile(PieceFileName(path, number), "old");
        const EarlierPieces earlier = FindEarlierPieces(path, c.count);
        EXPECT_EQ(earlier.replaced, c.replaced) << c.name;
        EXPECT_EQ(earlier.beyond, c.beyond) << c.name;
    }
    TempDir dir;
    const std::string path = TextOfPath(dir / "log.txt");
    fs::create_directory(PieceFileName(path, 2));
    EXPECT_EQ(FindEarlierPieces(path, 3).replaced, 1) << "a folder under a piece's name is met as well";
}

} // namespace
