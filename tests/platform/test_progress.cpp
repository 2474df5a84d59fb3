// Every long operation tells its progress up to the total and stops where its sink says, leaving nothing of
// the run behind.

#include "platform/codepage.h"
#include "platform/progress.h"

#include "merge/gather.h"
#include "merge/plainmerge.h"
#include "platform/pathtext.h"
#include "replace/replace.h"
#include "split/cut.h"
#include "split/piecename.h"
#include "support/testsupport.h"
#include "textio/textfile.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using brasvel::platform::TextOfPath;
using namespace brasvel;
using platform::OperationCancelled;
using platform::ProgressSink;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Remembers what it was told; says stop at its `cancelAt`-th question (never for 0).
class RecordingSink : public ProgressSink
{
public:
    explicit RecordingSink(int cancelAt = 0) : m_cancelAt(cancelAt) {}
    // Keeps every report in order, for the checks that totals are reached and steps do not fall
    // back.
    void Advance(std::int64_t done, std::int64_t total) override { told.emplace_back(done, total); }
    // Counts each question. With cancelAt n, the nth question returns true and all others false; 0
    // never matches, since counting starts at 1.
    bool Cancelled() override { return ++m_asked == m_cancelAt; }

    std::vector<std::pair<std::int64_t, std::int64_t>> told;

private:
    int m_cancelAt;
    int m_asked = 0;
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    // Keyed by file name, so comparing two maps checks the names and bytes of every file,
    // including any left behind.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[TextOfPath(entry.path().filename())] = ReadFile(entry.path());
    return contents;
}

// 40 chapters, each made of the marker, a double-byte title, CRLF and 200 'x', so marker cuts and
// line-end gathering have many places to act.
std::string Chapters(std::string_view marker)
{
    std::string text;
    for (int k = 0; k < 40; ++k)
        text += std::string(marker) + "\xD6\xD0\xCE\xC4 chapter " + std::to_string(k) + "\r\n" +
                std::string(200, 'x');
    return text;
}

struct Operation {
    const char* name;
    // Runs in a folder prepared with in.txt (GBK), utf8.txt, in.dat, and old pieces 1 to 3 of each.
    std::function<void(const fs::path& folder, ProgressSink* sink)> run;
};

// Also writes out.txt and old pieces 1 to 3 beside each input, so a cancelled operation that
// writes or replaces them is caught if it leaves anything changed.
void Prepare(const fs::path& folder)
{
    const std::string gbk = Chapters("#");
    WriteFile(folder / "in.txt", gbk);
    WriteFile(folder / "utf8.txt",
              "\xEF\xBB\xBF" + std::string(3000, 'a') + "\xE4\xBD\xA0#" + std::string(3000, 'b'));
    WriteFile(folder / "in.dat", gbk);
    WriteFile(folder / "out.txt", "old output");
    for (const char* input : {"in.txt", "utf8.txt", "in.dat"})
        for (int number = 1; number <= 3; ++number)
            WriteFile(split::PieceFileName(TextOfPath(folder / input), number), "old piece");
}

std::int64_t SizeOf(const fs::path& file)
{
    return textio::FileSizeOf(file);
}

// merge_by_markers and load_and_save report two operations in a row to one sink. replace passes
// the sink only to the replacement, not to loading or saving.
const Operation kOperations[] = {
    {"split_by_size_gbk",
     [](const fs::path& f, ProgressSink* s) {
         split::CutBySize(TextOfPath(f / "in.txt"), SizeOf(f / "in.txt"), 700, s);
     }},
    {"split_by_size_utf8",
     [](const fs::path& f, ProgressSink* s) {
         split::CutBySize(TextOfPath(f / "utf8.txt"), SizeOf(f / "utf8.txt"), 700, s);
     }},
    {"split_into_parts_gbk",
     [](const fs::path& f, ProgressSink* s) {
         split::CutIntoParts(TextOfPath(f / "in.txt"), SizeOf(f / "in.txt"), 5, s);
     }},
    {"split_into_parts_utf8",
     [](const fs::path& f, ProgressSink* s) {
         split::CutIntoParts(TextOfPath(f / "utf8.txt"), SizeOf(f / "utf8.txt"), 5, s);
     }},
    {"split_at_marker",
     [](const fs::path& f, ProgressSink* s) { split::CutByString(TextOfPath(f / "in.txt"), "#", s); }},
    {"split_bytes",
     [](const fs::path& f, ProgressSink* s) {
         split::CutBySize(TextOfPath(f / "in.dat"), SizeOf(f / "in.dat"), 700, s);
     }},
    {"merge_plain",
     [](const fs::path& f, ProgressSink* s) {
         merge::MergePlain({f / "in.txt", f / "in.dat"}, f / "out.txt", s);
     }},
    {"merge_by_markers",
     [](const fs::path& f, ProgressSink* s) {
         merge::GatheredText gathered;
         merge::GatherSpansFromFiles({f / "in.txt", f / "utf8.txt"}, "#", "\r\n", gathered, s);
         gathered.Save(f / "out.txt", s);
     }},
    {"load_and_save",
     [](const fs::path& f, ProgressSink* s) {
         textio::SaveText(f / "out.txt", textio::LoadText(f / "utf8.txt", s), s);
     }},
    {"replace",
     [](const fs::path& f, ProgressSink* s) {
         const textio::Text text = textio::LoadText(f / "in.txt");
         textio::SaveText(f / "out.txt", replace::ReplaceOccurrences(text, "#", "@", s));
     }},
};

class LongWork : public testing::TestWithParam<Operation>
{
protected:
    void SetUp() override
    {
        // The inputs are GBK text, so page 936 makes their double-byte characters read as such.
        platform::SetAnsiCodePage(936);
        // Small blocks and no pause: every step reaches the sink.
        textio::SetTextBlockSize(64);
        platform::Progress::SetPause(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        // Restores the default block size and the 50 ms pause for the tests that follow.
        textio::SetTextBlockSize(0);
        platform::Progress::SetPause(std::chrono::milliseconds(50));
    }
};

TEST_P(LongWork, ProgressRisesToTheTotal)
{
    TempDir dir;
    Prepare(dir.Path());
    RecordingSink sink;
    GetParam().run(dir.Path(), &sink);
    ASSERT_FALSE(sink.told.empty());
    for (std::size_t i = 1; i < sink.told.size(); ++i) {
        // A second operation (the save after a merge) starts again from zero.
        if (sink.told[i].second == sink.told[i - 1].second) {
            EXPECT_GE(sink.told[i].first, sink.told[i - 1].first) << "step " << i;
        }
    }
    // The last report must reach its total, and that total must be positive.
    EXPECT_EQ(sink.told.back().first, sink.told.back().second);
    EXPECT_GT(sink.told.back().second, 0);
}

TEST_P(LongWork, CancelAtAnyStepLeavesTheFolderAsItWas)
{
    TempDir dir;
    Prepare(dir.Path());
    const auto before = Contents(dir.Path());
    int cancelled = 0;
    // Cancels at the first question, then the second, and so on, rerunning in the same folder. The
    // loop ends with the first run that finishes before being asked that often.
    for (int step = 1;; ++step) {
        RecordingSink sink(step);
        try {
            GetParam().run(dir.Path(), &sink);
            break; // the operation ended before its sink was asked that often
        } catch (const OperationCancelled&) {
            ++cancelled;
        }
        // After each cancellation every file, out.txt and the old pieces included, must match the
        // prepared state.
        ASSERT_EQ(Contents(dir.Path()), before) << "cancelled at step " << step;
    }
    // More than one cancellation shows the operation asks its sink at several steps, not only
    // once.
    EXPECT_GT(cancelled, 1);
}

INSTANTIATE_TEST_SUITE_P(Operations, LongWork, testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
