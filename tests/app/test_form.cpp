// TForm1's behaviour against a window without a display: the checks, notices and questions of each page in
// their order, on Linux and on Windows alike.
#include "fakeformwindow.h"

#include "app/Unit1.h"
#include "app/errorguard.h"
#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "split/piecename.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
using namespace brasvel;
using namespace brasvel::test;
using app::Answer;
using app::Control;
using app::Page;
using Log = std::vector<std::string>;

class FormTest : public testing::Test
{
protected:
    // Sets code page 936 so the lossy-character questions below name that page. A zero pause keeps
    // the progress steps from slowing the tests. The log is cleared after FormCreate so each
    // test's log starts with its own actions.
    void SetUp() override
    {
        platform::SetAnsiCodePage(936);
        platform::Progress::SetPause(std::chrono::milliseconds(0));
        m_form.FormCreate();
        m_window.log.clear();
    }
    // Puts the progress pause back to 50 ms. The two checks fail any test that queued more dialog
    // or question answers than the form asked for, so every queued answer must be used.
    void TearDown() override
    {
        platform::Progress::SetPause(std::chrono::milliseconds(50));
        EXPECT_TRUE(m_window.dialogAnswers.empty()) << "file dialog answers left over";
        EXPECT_TRUE(m_window.questionAnswers.empty()) << "question answers left over";
    }

    // Gives a path in the test folder without creating the file. It is used for missing files and
    // for dialog answers that name files still to be written.
    std::string PathOf(std::string_view name) const { return platform::TextOfPath(m_dir / name); }
    // A file in the test's folder, its path as the window gives it.
    std::string File(std::string_view name, std::string_view bytes)
    {
        WriteFile(m_dir / name, bytes);
        return PathOf(name);
    }
    // Returns a reference, so a test can set a control's text as a user would type it, and read it
    // back afterwards.
    std::string& Edit(Control control) { return m_window.texts[control]; }

    TempDir m_dir;
    FakeFormWindow m_window;
    // Members are built in declaration order, so the form is constructed from a window that
    // already exists.
    TForm1 m_form{m_window};
};

// Builds its own window and form because the fixture clears its log after FormCreate. Here the
// empty log shows that FormCreate itself logs nothing. The expected corner matches the first
// FormPlacement case for a 1024×768 screen.
TEST_F(FormTest, FormCreatePlacesTheWindowAndTakesDropsOnThePages)
{
    FakeFormWindow window;
    TForm1 form(window);
    form.FormCreate();
    EXPECT_EQ(window.topLeft, (app::Point{258, 279}));
    EXPECT_EQ(window.outerWidth, 510);
    EXPECT_EQ(window.dropPages, (std::vector<Page>{Page::m_cut, Page::m_mer, Page::m_rep}));
    EXPECT_TRUE(window.log.empty());
}

// First case: (1024−508)/2 = 258, and (768−190)/2 = 289, raised 10 pixels to 279.
TEST(FormPlacement, CentresTenPixelsHigh)
{
    EXPECT_EQ(TForm1::FormPlacement({1024, 768}, {508, 190}), (app::Point{258, 279}));
    // Negative differences halve toward zero.
    EXPECT_EQ(TForm1::FormPlacement({1000, 700}, {1005, 705}), (app::Point{-2, -12}));
}

// Only a closing letter gains a full stop. Text already ending in '.' or ')' is returned
// unchanged, and empty text stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterLettersOnly)
{
    EXPECT_EQ(app::ErrorBoxText("Stream read error"), "Stream read error.");
    EXPECT_EQ(app::ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(app::ErrorBoxText("(x)"), "(x)");
    EXPECT_EQ(app::ErrorBoxText(""), "");
}

// Two moves onto the banner yield only one "hand" entry. The click then logs the link.
TEST_F(FormTest, TheBannerShowsTheHandOnlyAfterAMoveOverTheBackground)
{
    m_form.Image1MouseMove();
    m_form.FormMouseMove();
    m_form.Image1MouseMove();
    m_form.Image1Click();
    EXPECT_EQ(m_window.log, (Log{"hand Image1", "link https://brasvel.example/?t=Brasvel2.0"}));
}

// ---- Split page

TEST_F(FormTest, EachSplitModeEnablesItsInputAndShowsItsHint)
{
    // Each mode enables only its own input: SpinEdit1 for mode 1, SpinEdit2 for mode 2, m_hello
    // for mode 3. substr(0, 9) takes nine bytes, the first three UTF-8 Chinese characters of the
    // hint. Each mode click also logs a "select" of the input it enabled.
    m_form.RadioButton2Click();
    EXPECT_FALSE(m_window.enabled[Control::SpinEdit1]);
    EXPECT_TRUE(m_window.enabled[Control::SpinEdit2]);
    EXPECT_FALSE(m_window.enabled[Control::m_hello]);
    EXPECT_EQ(m_window.texts[Control::m_desc].substr(0, 9), "按照您");
    m_form.RadioButton3Click();
    EXPECT_FALSE(m_window.enabled[Control::SpinEdit2]);
    EXPECT_TRUE(m_window.enabled[Control::m_hello]);
    m_form.RadioButton1Click();
    EXPECT_TRUE(m_window.enabled[Control::SpinEdit1]);
    EXPECT_FALSE(m_window.enabled[Control::m_hello]);
    EXPECT_EQ(m_window.texts[Control::m_desc].substr(0, 9), "照指定");
    EXPECT_EQ(m_window.log, (Log{"select SpinEdit2", "select m_hello", "select SpinEdit1"}));
}

// One split page scenario: how the page is set, what the click should log and how many pieces it
// should leave.
struct SplitCase {
    const char* name;
    int mode;           // 1 by size, 2 into parts, 3 at a marker
    std::int64_t value; // the spin edit's
    const char* marker;
    const char* content; // of "a.txt"; nullptr: no such file
    Log after;           // what follows the work, if any
    // The number of piece files expected beside a.txt after the click.
    int pieces;
};

class SplitPage : public FormTest, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitPage, ChecksRunsAndTells)
{
    const SplitCase& c = GetParam();
    // With no content, the path is typed but the file is never written, so Button1Click meets a
    // missing file.
    const std::string input = c.content ? File("a.txt", c.content) : PathOf("a.txt");
    Edit(Control::m_inputEdit) = input;
    // Mode 1 reads SpinEdit1. Modes 2 and 3 set SpinEdit2, which mode 3 does not use because it
    // cuts at the marker.
    m_window.values[c.mode == 1 ? Control::SpinEdit1 : Control::SpinEdit2] = c.value;
    Edit(Control::m_hello) = c.marker;
    // Mode 1 is the page's state after FormCreate, so only modes 2 and 3 need a click. The log is
    // cleared afterwards to drop their "select" entries.
    if (c.mode == 2)
        m_form.RadioButton2Click();
    if (c.mode == 3)
        m_form.RadioButton3Click();
    m_window.log.clear();

    m_form.Button1Click();

    Log expected;
    // The work line is expected only when something follows it. The zero-value cases expect an
    // empty log, so the form stops before any work starts. The too-small notices come after the
    // work line.
    if (!c.after.empty() && c.content)
        expected.push_back("work 正在切割 a.txt …");
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    // rfind(…, 0) == 0 tests only that the line starts with the prefix, because the rest of the
    // system's message is not compared. The closing '.' is the one ErrorBoxText adds.
    if (!c.content) {
        ASSERT_EQ(m_window.log.size(), 1u);
        EXPECT_EQ(m_window.log[0].rfind("error Brasvel V2.0: Cannot open file", 0), 0u) << m_window.log[0];
        EXPECT_EQ(m_window.log[0].back(), '.');
        return;
    }
    EXPECT_EQ(m_window.log, expected);
    // Counts the piece files that the split left for a.txt.
    EXPECT_EQ(static_cast<int>(PieceContents(m_dir / "a.txt").size()), c.pieces);
}

const Log kDone = {"notice Brasvel: 切割完毕！！收工！！！"};
const Log kTooSmall = {"notice 切割器: 文件大小小于或等于分割数"};

// The test name comes from each case's name field. For example, "hello" in "ahello bhello c" cuts
// three pieces. A size of 10 on a 10-byte file, or 11 parts of 10 bytes, gives the too-small
// notice and no pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPage,
    testing::Values(SplitCase{"by_size", 1, 4, "", "0123456789", kDone, 3},
                    SplitCase{"by_size_zero_does_nothing", 1, 0, "", "0123456789", {}, 0},
                    SplitCase{"by_size_not_smaller_than_the_file", 1, 10, "", "0123456789", kTooSmall, 0},
                    SplitCase{"into_parts", 2, 2, "", "0123456789", kDone, 2},
                    SplitCase{"into_no_parts_does_nothing", 2, 0, "", "0123456789", {}, 0},
                    SplitCase{"into_more_parts_than_bytes", 2, 11, "", "0123456789", kTooSmall, 0},
                    SplitCase{"at_a_marker",
                              3,
                              0,
                              "hello",
                              "ahello bhello c",
                              {"notice Brasvel: 切割完毕，按照文件出现指定字符切割。。。"},
                              3},
                    SplitCase{"at_a_marker_not_found",
                              3,
                              0,
                              "zz",
                              "ahello b",
                              {"notice Brasvel: 该文件没有相关字符，对此我们无从下手。。。"},
                              0},
                    SplitCase{"missing_file_is_an_error", 1, 4, "", nullptr, {"error"}, 0}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// ---- Questions before a split writes

struct SplitQuestionCase {
    const char* name;
    int mode;
    std::int64_t value;
    const char* fileName;
    std::string content;
    // Earlier pieces are written before the click under the names the split itself would use.
    int earlier;                  // pieces 1..earlier of an earlier split, each "old"
    std::vector<Answer> answers;  // to the questions, in order
    Log log;                      // the whole log of the click
    // For example, 3 new pieces over 10 earlier ones leave pieces 1 to 10, of which 4 to 10 (7)
    // still read "old".
    std::size_t pieces = 0;       // after: pieces from 1 without a gap, the last `old` of them earlier ones
    std::size_t old = 0;
};

class SplitQuestions : public FormTest, public testing::WithParamInterface<SplitQuestionCase>
{
};

// Any No answer must leave the folder exactly as it was before the click, earlier pieces included.
// Otherwise the pieces are counted and the leftover earlier ones checked.
TEST_P(SplitQuestions, ComeInTheirOrderAndNoLeavesTheFolderAsItWas)
{
    const SplitQuestionCase& c = GetParam();
    const std::string input = File(c.fileName, c.content);
    for (int number = 1; number <= c.earlier; ++number)
        WriteFile(split::PieceFileName(input, number), "old");
    // Taken after the earlier pieces are written, so a No must also keep them unchanged.
    const auto before = FolderSnapshot(m_dir.Path());
    Edit(Control::m_inputEdit) = input;
    m_window.values[c.mode == 1 ? Control::SpinEdit1 : Control::SpinEdit2] = c.value;
    // Only the mode 3 cases use this marker. In "a1a2" it yields three pieces.
    Edit(Control::m_hello) = "a";
    if (c.mode == 2)
        m_form.RadioButton2Click();
    if (c.mode == 3)
        m_form.RadioButton3Click();
    m_window.log.clear();
    // Answers are handed out in order, one per question. TearDown fails any answer left unused.
    m_window.questionAnswers.assign(c.answers.begin(), c.answers.end());

    m_form.Button1Click();

    EXPECT_EQ(m_window.log, c.log);
    if (std::find(c.answers.begin(), c.answers.end(), Answer::No) != c.answers.end()) {
        EXPECT_EQ(FolderSnapshot(m_dir.Path()), before);
        return;
    }
    const auto pieces = PieceContents(m_dir / c.fileName);
    EXPECT_EQ(pieces.size(), c.pieces);
    // The "old" count shows how many earlier pieces lie beyond the new set and are kept.
    EXPECT_EQ(static_cast<std::size_t>(std::count(pieces.begin(), pieces.end(), "old")), c.old);
}

const std::string kDoneNotice = "notice Brasvel: 切割完毕！！收工！！！";
const std::string kMarkerDoneNotice = "notice Brasvel: 切割完毕，按照文件出现指定字符切割。。。";
const std::string kSplitDat = "work 正在切割 a.dat …";
const std::string kSplitTxt = "work 正在切割 a.txt …";
const std::string kTen = "0123456789";
const std::string kThousandAndOne(1001, 'x');
// UTF-8 whose first character GBK lacks, then 1000 letters: 1001 bytes once converted.
const std::string kLossyThousandAndOne = "\xED\x95\x9C" + std::string(1000, 'x');

// The text asked when a split would make more than 1000 files. "a_thousand_pieces_are_not_many"
// shows that exactly 1000 files are not asked about.
std::string ManyQuestion(const char* fileName, int count)
{
    return "question Brasvel: 切割“" + std::string(fileName) + "”将生成 " + std::to_string(count) +
           " 个文件。\n是否继续？";
}

// Questions come in a fixed order: lost characters, then many files, then earlier pieces. A No
// stops the click there, with no notice and no later question. For .dat files the many-files
// question comes before the work line; for .txt files it comes after. One earlier piece beyond the
// new set is named alone, and more are named as a range with their count. With 1001 'a' bytes and
// marker "a", the split would make 1002 pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitQuestions,
    testing::Values(
        SplitQuestionCase{"nothing_earlier_and_few_pieces", 1, 3, "a.dat", kTen, 0, {},
                          {kSplitDat, kDoneNotice}, 3, 0},
        SplitQuestionCase{"a_longer_earlier_set_yes", 1, 3, "a.dat", kTen, 10, {Answer::Yes},
                          {kSplitDat,
                           "question Brasvel: “a.dat”之前切出的文件中有 3 个将被替换；"
                           "另有之前的第 4 至 10 个（共 7 个）会留下。\n是否继续？",
                           kDoneNotice},
                          10, 7},
        SplitQuestionCase{"a_longer_earlier_set_no", 1, 3, "a.dat", kTen, 10, {Answer::No},
                          {kSplitDat,
                           "question Brasvel: “a.dat”之前切出的文件中有 3 个将被替换；"
                           "另有之前的第 4 至 10 个（共 7 个）会留下。\n是否继续？"}},
        SplitQuestionCase{"one_left_beyond", 2, 3, "a.dat", kTen, 4, {Answer::Yes},
                          {kSplitDat,
                           "question Brasvel: “a.dat”之前切出的文件中有 3 个将被替换；"
                           "另有之前的第 4 个会留下。\n是否继续？",
                           kDoneNotice},
                          4, 1},
        SplitQuestionCase{"a_shorter_earlier_set_at_a_marker", 3, 0, "a.txt", "a1a2", 2, {Answer::Yes},
                          {kSplitTxt, "question Brasvel: “a.txt”之前切出的文件中有 2 个将被替换。\n是否继续？",
                           kMarkerDoneNotice},
                          3, 0},
        SplitQuestionCase{"a_thousand_pieces_are_not_many", 1, 1, "a.dat", std::string(1000, 'x'), 0, {},
                          {kSplitDat, kDoneNotice}, 1000, 0},
        SplitQuestionCase{"many_bytes_asked_before_the_work_yes", 1, 1, "a.dat", kThousandAndOne, 0,
                          {Answer::Yes}, {ManyQuestion("a.dat", 1001), kSplitDat, kDoneNotice}, 1001, 0},
        SplitQuestionCase{"many_parts_no_runs_no_work", 2, 2000, "a.dat", std::string(4000, 'x'), 0,
                          {Answer::No}, {ManyQuestion("a.dat", 2000)}},
        SplitQuestionCase{"many_text_pieces_asked_once_cut", 1, 1, "a.txt", kThousandAndOne, 0, {Answer::No},
                          {kSplitTxt, ManyQuestion("a.txt", 1001)}},
        SplitQuestionCase{"many_then_earlier_at_a_marker", 3, 0, "a.txt", std::string(1001, 'a'), 1005,
                          {Answer::Yes, Answer::No},
                          {kSplitTxt, ManyQuestion("a.txt", 1002),
                           "question Brasvel: “a.txt”之前切出的文件中有 1002 个将被替换；"
                           "另有之前的第 1003 至 1005 个（共 3 个）会留下。\n是否继续？"}},
        SplitQuestionCase{"many_before_cutting_then_earlier", 1, 1, "a.dat", kThousandAndOne, 1001,
                          {Answer::Yes, Answer::Yes},
                          {ManyQuestion("a.dat", 1001), kSplitDat,
                           "question Brasvel: “a.dat”之前切出的文件中有 1001 个将被替换。\n是否继续？",
                           kDoneNotice},
                          1001, 0},
        SplitQuestionCase{"lost_characters_then_many_then_earlier", 1, 1, "a.txt", kLossyThousandAndOne, 2,
                          {Answer::Yes, Answer::Yes, Answer::Yes},
                          {kSplitTxt,
                           "question Brasvel: 文件“a.txt”中有 1 个字符在代码页 936 中没有对应字符，"
                           "将写成“?”（第一个是 U+D55C，在第 1 行第 1 列）。\n是否继续？",
                           ManyQuestion("a.txt", 1001),
                           "question Brasvel: “a.txt”之前切出的文件中有 2 个将被替换。\n是否继续？",
                           kDoneNotice},
                          1001, 0},
        SplitQuestionCase{"no_to_many_asks_nothing_after", 1, 1, "a.txt", kLossyThousandAndOne, 2,
                          {Answer::Yes, Answer::No},
                          {kSplitTxt,
                           "question Brasvel: 文件“a.txt”中有 1 个字符在代码页 936 中没有对应字符，"
                           "将写成“?”（第一个是 U+D55C，在第 1 行第 1 列）。\n是否继续？",
                           ManyQuestion("a.txt", 1001)}}),
    [](const testing::TestParamInfo<SplitQuestionCase>& info) { return std::string(info.param.name); });

// With no file name typed, the click does nothing at all, not even an error.
TEST_F(FormTest, NoFileNameNoSplit)
{
    m_window.values[Control::SpinEdit1] = 4;
    m_form.Button1Click();
    EXPECT_TRUE(m_window.log.empty());
}

// The second queued answer is empty, which stands for a cancelled dialog, so the second click must
// keep the first path. The filter text is compared exactly.
TEST_F(FormTest, BrowseFillsTheSplitPagesBoxAndOffersTheOpenDialog)
{
    m_window.dialogAnswers.push_back({PathOf("x.txt")});
    m_window.dialogAnswers.push_back({});
    m_form.m_inputBroClick();
    m_form.m_inputBroClick();
    EXPECT_EQ(Edit(Control::m_inputEdit), PathOf("x.txt")) << "a cancelled dialog changes nothing";
    ASSERT_EQ(m_window.dialogs.size(), 2u);
    EXPECT_EQ(m_window.dialogs[0].kind, app::FileDialogKind::Open);
    EXPECT_EQ(m_window.dialogs[0].filter,
              "Text (*.txt)|*.txt|JS/CSS (*.js;*.css)|*.js;*.css|"
              "HTML (*.html;*.htm;*.shtml;*.xml;)|*.html;*.htm;*.shtml;*.xml|All Files(*.*)|*.*");
}

// ---- Merge page

struct MergeCheckCase {
    const char* name;
    // Whether one file, a.txt holding "x", is added to the list before the click.
    bool listed;
    // Written straight to RadioButton4's checked state; the click handlers are not run, so the
    // hint box is not touched.
    bool markers;
    bool plain;
    const char* start;
    const char* end;
    Log log;
};

class MergeChecks : public FormTest, public testing::WithParamInterface<MergeCheckCase>
{
};

// Each case breaks one condition, so the log shows that check's notice alone. A missing start or
// end string also moves the focus to its box. In the last case "x" holds neither marker, so the
// merge reports nothing found and never offers a save.
TEST_P(MergeChecks, ComeInTheirOrder)
{
    const MergeCheckCase& c = GetParam();
    if (c.listed)
        m_form.AddMergeFile(File("a.txt", "x"));
    m_window.checked[Control::RadioButton4] = c.markers;
    m_window.checked[Control::RadioButton5] = c.plain;
    Edit(Control::m_sta) = c.start;
    Edit(Control::m_end) = c.end;
    m_form.Button6Click();
    EXPECT_EQ(m_window.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeChecks,
    testing::Values(
        MergeCheckCase{"empty_list", false, true, false, "S", "E", {"notice 合并器: 请加入待合并文件"}},
        MergeCheckCase{"no_start",
                       true,
                       true,
                       false,
                       "",
                       "E",
                       {"notice 合并器: 请填入 S 开始字符串。。。。", "focus m_sta"}},
        MergeCheckCase{"no_end",
                       true,
                       true,
                       false,
                       "S",
                       "",
                       {"notice 合并器: 请填入 E 结束字符串。。。。", "focus m_end"}},
        MergeCheckCase{
            "no_way_chosen", true, false, false, "S", "E", {"notice 合并器: 请选择合并方式。。。"}},
        MergeCheckCase{
            "nothing_between_the_markers",
            true,
            true,
            false,
            "S",
            "E",
            {"work 正在合并 …", "notice 合并器: 很抱歉！我们没有找到你给出的开始字串和结束字串。。。"}}),
    [](const testing::TestParamInfo<MergeCheckCase>& info) { return std::string(info.param.name); });

// The gathered text keeps both markers: "S123E" from a.txt, then "SabcE" from b.txt. A marker
// merge works first, then asks where to save, then logs the save.
TEST_F(FormTest, MarkerMergeSavesWhatItGathered)
{
    m_form.AddMergeFile(File("a.txt", "qqS123E"));
    m_form.AddMergeFile(File("b.txt", "mmSabcE"));
    m_window.checked[Control::RadioButton4] = true;
    Edit(Control::m_sta) = "S";
    Edit(Control::m_end) = "E";
    m_window.dialogAnswers.push_back({PathOf("out.txt")});
    m_form.Button6Click();
    EXPECT_EQ(m_window.log, (Log{"work 正在合并 …", "dialog Save", "work 正在保存 out.txt …",
                                 "notice 合并器: OK!!完工！！！"}));
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "S123ESabcE");
    EXPECT_EQ(m_window.dialogs[0].title, "已经完成合并。。保存起来吧！！！");
    EXPECT_EQ(m_window.dialogs[0].defaultExt, ".txt");
}

// The first queued answer cancels the first add. The files are written only after that click, and
// the second add lists b.txt before a.txt, each row holding the name and the full path.
TEST_F(FormTest, PlainMergeJoinsTheListedFilesInOrder)
{
    m_window.dialogAnswers.push_back({});
    m_window.dialogAnswers.push_back({PathOf("b.txt"), PathOf("a.txt")});
    m_window.dialogAnswers.push_back({PathOf("out.txt")});
    m_form.Button2Click();
    File("a.txt", "abc");
    File("b.txt", "123");
    m_form.Button2Click();
    EXPECT_EQ(m_window.rows, (std::vector<std::pair<std::string, std::string>>{{"b.txt", PathOf("b.txt")},
                                                                               {"a.txt", PathOf("a.txt")}}));
    m_window.checked[Control::RadioButton5] = true;
    m_window.log.clear();
    m_form.Button6Click();
    // Unlike the marker merge, a plain merge asks where to save before it works and logs no
    // separate save step. "123abc" follows the list order, b.txt first.
    EXPECT_EQ(m_window.log, (Log{"dialog Save", "work 正在合并 …", "notice 合并器: OK!!完工！！！"}));
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "123abc");
    EXPECT_EQ(m_window.dialogs[1].kind, app::FileDialogKind::OpenMany);
    EXPECT_EQ(m_window.dialogs[0].kind, app::FileDialogKind::OpenMany) << "the cancelled add";

    // Clearing empties both the rows shown and the form's file list.
    m_form.Button3Click();
    EXPECT_TRUE(m_window.rows.empty());
    EXPECT_TRUE(m_form.FileList().empty());
}

// An empty save answer ends the merge with no notice and no file.
TEST_F(FormTest, ACancelledSaveDialogEndsTheMergeSilently)
{
    m_form.AddMergeFile(File("a.txt", "S1E"));
    m_window.checked[Control::RadioButton4] = true;
    Edit(Control::m_sta) = "S";
    Edit(Control::m_end) = "E";
    m_window.dialogAnswers.push_back({});
    m_form.Button6Click();
    EXPECT_EQ(m_window.log, (Log{"work 正在合并 …", "dialog Save"}));
}

// Each merge way writes its own worked example into RichEdit1.
TEST_F(FormTest, TheHintBoxFollowsTheMergeWay)
{
    m_form.RadioButton5Click();
    EXPECT_EQ(Edit(Control::RichEdit1), "只是简单将文件相接起来,文件1\"abc\",文件2\"123\",合并后:\"abc123\"");
    m_form.RadioButton4Click();
    EXPECT_EQ(Edit(Control::RichEdit1),
              "取文件里的S与E之间的字串合并.文件1\"qqS123E\",文件2\"mmSabcE\",合并后:\"S123ESabcE\"");
}

// ---- Replace page

TEST_F(FormTest, ReplaceChecksThenAsksToSave)
{
    // With no file loaded, a replace click logs nothing.
    m_form.m_repButClick();
    EXPECT_TRUE(m_window.log.empty()) << "no file loaded: nothing happens";

    m_window.dialogAnswers.push_back({File("r.txt", "a-b-c")});
    m_form.m_repBroClick();
    EXPECT_EQ(m_window.log, (Log{"dialog Open", "work 正在读取 r.txt …", "fill 正在读取 r.txt …"}));
    EXPECT_EQ(Edit(Control::m_repRich), "a-b-c");
    m_window.log.clear();

    m_form.m_repButClick();
    EXPECT_EQ(m_window.log,
              (Log{"notice 字符替换: 请输入需要替换的字符串！！不然我怎么工作？？？", "focus m_repEdit1"}));
    m_window.log.clear();

    // A No to the save question still leaves the replaced text in m_repRich.
    Edit(Control::m_repEdit1) = "-";
    Edit(Control::m_repEdit2) = "+";
    m_window.questionAnswers.push_back(Answer::No);
    m_form.m_repButClick();
    EXPECT_EQ(m_window.log,
              (Log{"work 正在替换 …", "fill 正在替换 …", "question 字符替换: 替换完毕，是否需要保存？？？"}));
    EXPECT_EQ(Edit(Control::m_repRich), "a+b+c");
    m_window.log.clear();

    // The second replace works on the current text "a+b+c", not on the file. An empty replacement
    // deletes the matches, so "abc" is saved.
    Edit(Control::m_repEdit1) = "+";
    Edit(Control::m_repEdit2) = "";
    m_window.questionAnswers.push_back(Answer::Yes);
    m_window.dialogAnswers.push_back({PathOf("saved.txt")});
    m_form.m_repButClick();
    EXPECT_EQ(m_window.log,
              (Log{"work 正在替换 …", "fill 正在替换 …", "question 字符替换: 替换完毕，是否需要保存？？？",
                   "dialog Save", "work 正在保存 saved.txt …"}));
    EXPECT_EQ(ReadFile(m_dir / "saved.txt"), "abc");
}

// ---- Characters the code page lacks

TEST_F(FormTest, LostCharactersAreAskedAboutOncePerFileUnderThePagesTitle)
{
    // UTF-8 without a mark; Korean is not in GBK.
    const std::string input = File("k.txt", "ab\n\xED\x95\x9C x\n");
    const std::string question = "question 字符替换: 文件“k.txt”中有 1 个字符在代码页 936 中没有对应字符，"
                                 "将写成“?”（第一个是 U+D55C，在第 2 行第 1 列）。\n是否继续？";

    // Set in advance so the test can show that a No leaves it untouched.
    Edit(Control::m_repEdit) = "before.txt";
    m_window.questionAnswers.push_back(Answer::No);
    m_window.dialogAnswers.push_back({input});
    m_form.m_repBroClick();
    EXPECT_EQ(m_window.log, (Log{"dialog Open", "work 正在读取 k.txt …", question}));
    EXPECT_EQ(Edit(Control::m_repEdit), "before.txt") << "否 leaves the page as it was";
    EXPECT_EQ(Edit(Control::m_repRich), "");

    // Into parts reads the file twice; the question comes once, titled by the split page.
    Edit(Control::m_inputEdit) = input;
    m_window.values[Control::SpinEdit2] = 2;
    m_form.RadioButton2Click();
    m_window.log.clear();
    m_window.questionAnswers.push_back(Answer::Yes);
    m_form.Button1Click();
    // Three entries: the work line, one question titled by the split page, and the finished
    // notice.
    ASSERT_EQ(m_window.log.size(), 3u);
    EXPECT_EQ(m_window.log[1].rfind("question Brasvel: 文件“k.txt”中有 1 个字符", 0), 0u) << m_window.log[1];
    EXPECT_EQ(m_window.log[2], "notice Brasvel: 切割完毕！！收工！！！");
    EXPECT_EQ(PieceContents(m_dir / "k.txt").size(), 2u);
}

// cancelWork makes the fake window report a cancel during the 1 MiB read. The page keeps its name
// and text, and nothing is logged after the work line.
TEST_F(FormTest, ACancelledLoadLeavesTheReplacePageAsItWas)
{
    Edit(Control::m_repEdit) = "before.txt";
    Edit(Control::m_repRich) = "kept";
    m_window.cancelWork = true;
    m_form.ApplicationEvents1Message(Page::m_rep, {File("big.txt", std::string(1 << 20, 'x'))});
    EXPECT_EQ(m_window.log, (Log{"work 正在读取 big.txt …"})) << "a cancel says nothing";
    EXPECT_EQ(Edit(Control::m_repEdit), "before.txt");
    EXPECT_EQ(Edit(Control::m_repRich), "kept");
}

// ---- Dropped files

TEST_F(FormTest, DropsGoToThePageTheyWereMadeOn)
{
    const std::string a = File("a.txt", "A"), b = File("b.txt", "B");
    m_form.ApplicationEvents1Message(Page::m_cut, {a, b});
    EXPECT_EQ(Edit(Control::m_inputEdit), a) << "the first name only";

    m_form.AddMergeFile(b);
    m_form.ApplicationEvents1Message(Page::m_mer, {a, b});
    EXPECT_EQ(m_form.FileList(), (std::vector<std::string>{b, a, b}))
        << "behind the rows listed, in drop order";

    m_form.ApplicationEvents1Message(Page::m_rep, {b, a});
    EXPECT_EQ(Edit(Control::m_repEdit), b);
    EXPECT_EQ(Edit(Control::m_repRich), "B");

    m_window.log.clear();
    // A missing file dropped on the replace page logs the work line and then the error.
    m_form.ApplicationEvents1Message(Page::m_rep, {PathOf("gone.txt")});
    ASSERT_EQ(m_window.log.size(), 2u);
    EXPECT_EQ(m_window.log[1].rfind("error Brasvel V2.0: Cannot open file", 0), 0u) << m_window.log[1];
}

} // namespace
