/*
 * Checks the split page's three modes through the window. A parameterised table runs each case
 * from a fresh file, presses Button1, and reads back the pieces named input_k with the input's
 * extension, along with the notice shown. Pieces are found by counting up from _1 until a name is
 * missing, so the folder count also proves there is no stray or temporary file. Other tests cover
 * the mode buttons, NULs, the question about pieces from an earlier split, and missing or unchosen
 * input.
 */
#include "windowfixture.h"

#include "ui/trichedit.h"

#include <QApplication>
#include <QLineEdit>

namespace
{
using namespace brasvel::test;
using brasvel::ui::MB_ICONERROR;
using brasvel::ui::MB_ICONWARNING;
namespace fs = std::filesystem;

// Notice after a split by size or by parts.
const char* kDone = "切割完毕！！收工！！！";
// Notice for a value too large for the file, or for an empty file; it carries its own title.
const char* kTooSmall = "文件大小小于或等于分割数";

TEST_F(WindowTest, ModeButtonsEnableTheirInputAndShowTheirHint)
{
    const struct {
        const char* button;
        const char* input;
        const char* hintStart;
    } modes[] = {{"RadioButton2", "SpinEdit2", "按照您输入的等份来切割"},
                 {"RadioButton3", "m_hello", "按照文件里面出现的字串进行切割"},
                 {"RadioButton1", "SpinEdit1", "照指定的字节数来切割"}};
    // Each mode enables its own input alone, moves the focus there and shows its hint.
    for (const auto& mode : modes) {
        Click(mode.button);
        for (const char* input : {"SpinEdit1", "SpinEdit2", "m_hello"})
            EXPECT_EQ(Find(input)->isEnabled(), std::string(input) == mode.input)
                << mode.button << " " << input;
        EXPECT_EQ(QApplication::focusWidget(), Find(mode.input)) << mode.button;
        EXPECT_TRUE(Find<TRichEdit>("m_desc")->toPlainText().startsWith(Q(mode.hintStart))) << mode.button;
    }
    // Clicking the selected mode again calls nothing: the hint box keeps what it shows.
    Find<TRichEdit>("m_desc")->setPlainText(Q("x"));
    // Clicking the checked mode again leaves the hint overwritten with x, so no handler reran.
    Click("RadioButton1");
    EXPECT_EQ(Find<TRichEdit>("m_desc")->toPlainText(), Q("x"));
}

// One row of the split table; pieceSizes lists the expected sizes from _1 upward.
struct SplitCase {
    const char* name;
    const char* fileName;
    std::string content;
    const char* modeButton; // nullptr: the mode shown at start
    const char* input;
    const char* value;
    std::vector<std::size_t> pieceSizes; // empty: nothing written
    const char* notice;                  // nullptr: no notice
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitThroughTheWindow : public WindowTest, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitThroughTheWindow, PiecesAndNotice)
{
    const SplitCase& c = GetParam();
    const fs::path input = m_dir / c.fileName;
    WriteFile(input, c.content);
    ChooseInput(input);
    if (c.modeButton)
        Click(c.modeButton);
    // The value goes in as text, so empty, non-integer, zero and negative values reach the page,
    // and those cases expect no piece and no notice.
    SetEditText(c.input, Q(c.value));
    Click("Button1");

    const std::string extension = input.extension().string();
    std::vector<std::size_t> sizes;
    // Counting stops at the first missing number, so pieces after a gap go unseen here; the folder
    // count below catches them.
    for (std::size_t k = 1; fs::exists(input.string() + "_" + std::to_string(k) + extension); ++k)
        sizes.push_back(fs::file_size(input.string() + "_" + std::to_string(k) + extension));
    EXPECT_EQ(sizes, c.pieceSizes);
    EXPECT_EQ(m_dir.Entries().size(), 1 + c.pieceSizes.size()) << "no other file, no temporary file";

    if (!c.notice) {
        EXPECT_TRUE(m_boxes.empty());
        return;
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Q(c.notice));
    // The too-small notice carries the splitter title, the others Brasvel.
    EXPECT_EQ(m_boxes[0].title, Q(std::string(c.notice) == kTooSmall ? "切割器" : "Brasvel"));
    EXPECT_EQ(m_boxes[0].flags, MB_ICONWARNING);
}

const std::string kTen = "0123456789";

// Ten bytes by 3: a .txt keeps the short last piece (3,3,3,1), while .dat, .TXT and no extension
// fold it into the one before (3,3,4), so the extension match counts case. By parts, 10 / 3 = 3
// and 10 / 4 = 2, with the last piece taking the rest, 4. zh.txt cuts after 4 bytes, not 3, so
// that a double-byte character stays whole, leaving 2. Marker pieces start at each marker: aaa,
// then hello bbb, then hello ccc gives 4, 10, 9.
const SplitCase kSplitCases[] = {
    {"size_text", "notes.txt", kTen, nullptr, "SpinEdit1", "3", {3, 3, 3, 1}, kDone},
    {"size_binary", "notes.dat", kTen, nullptr, "SpinEdit1", "3", {3, 3, 4}, kDone},
    {"size_case_counts", "notes.TXT", kTen, nullptr, "SpinEdit1", "3", {3, 3, 4}, kDone},
    {"size_no_extension", "readme", kTen, nullptr, "SpinEdit1", "3", {3, 3, 4}, kDone},
    {"size_double_byte_guard", "zh.txt", Hex("61 62 D6 D0 CE C4"), nullptr, "SpinEdit1", "3", {4, 2}, kDone},
    {"size_equal_to_file", "notes.txt", kTen, nullptr, "SpinEdit1", "10", {}, kTooSmall},
    {"size_empty_file", "empty.txt", "", nullptr, "SpinEdit1", "1", {}, kTooSmall},
    {"size_empty_value", "notes.txt", kTen, nullptr, "SpinEdit1", "", {}, nullptr},
    {"size_not_an_integer", "notes.txt", kTen, nullptr, "SpinEdit1", "3x", {}, nullptr},
    {"size_zero", "notes.txt", kTen, nullptr, "SpinEdit1", "0", {}, nullptr},
    {"size_negative", "notes.txt", kTen, nullptr, "SpinEdit1", "-5", {}, nullptr},
    {"parts_text_3", "notes.txt", kTen, "RadioButton2", "SpinEdit2", "3", {3, 3, 4}, kDone},
    {"parts_binary_3", "notes.dat", kTen, "RadioButton2", "SpinEdit2", "3", {3, 3, 4}, kDone},
    {"parts_text_4", "notes.txt", kTen, "RadioButton2", "SpinEdit2", "4", {2, 2, 2, 4}, kDone},
    {"parts_binary_4", "notes.dat", kTen, "RadioButton2", "SpinEdit2", "4", {2, 2, 2, 4}, kDone},
    {"parts_one", "notes.dat", kTen, "RadioButton2", "SpinEdit2", "1", {}, kTooSmall},
    {"parts_more_than_bytes", "notes.dat", kTen, "RadioButton2", "SpinEdit2", "11", {}, kTooSmall},
    {"parts_zero", "notes.dat", kTen, "RadioButton2", "SpinEdit2", "0", {}, nullptr},
    {"marker",
     "m.txt",
     "aaa hello bbb hello ccc",
     "RadioButton3",
     "m_hello",
     "hello",
     {4, 10, 9},
     "切割完毕，按照文件出现指定字符切割。。。"},
    {"marker_binary_extension",
     "m.dat",
     "abchello",
     "RadioButton3",
     "m_hello",
     "hello",
     {3, 5},
     "切割完毕，按照文件出现指定字符切割。。。"},
    {"marker_case_counts",
     "m.txt",
     "Hello world",
     "RadioButton3",
     "m_hello",
     "hello",
     {},
     "该文件没有相关字符，对此我们无从下手。。。"},
    {"marker_empty",
     "m.txt",
     "hello",
     "RadioButton3",
     "m_hello",
     "",
     {},
     "该文件没有相关字符，对此我们无从下手。。。"},
    {"marker_on_second_byte",
     "m.txt",
     Hex("81 41 42"),
     "RadioButton3",
     "m_hello",
     "A",
     {},
     "该文件没有相关字符，对此我们无从下手。。。"},
};

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, SplitThroughTheWindow, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A NUL is a character like any other: every split mode takes the text to its end.
TEST_F(WindowTest, SplitsGoPastANul)
{
    const fs::path input = m_dir / "nul.txt";
    const char nulText[] = "line1 hello\r\nline2\0 after hello\r\n";
    const std::string content(nulText, sizeof nulText - 1);
    WriteFile(input, content);
    ChooseInput(input);
    const struct {
        const char* modeButton;
        const char* input;
        const char* value;
        std::size_t pieces;
    } modes[] = {{"RadioButton2", "SpinEdit2", "2", 2},
                 {"RadioButton1", "SpinEdit1", "20", 2},
                 {"RadioButton3", "m_hello", "after", 2}};
    for (const auto& mode : modes) {
        Click(mode.modeButton);
        SetEditText(mode.input, Q(mode.value));
        Click("Button1");
        // In each mode the joined pieces must equal the content byte for byte, NUL included.
        const std::vector<std::string> pieces = PieceContents(input);
        std::string joined;
        for (const std::string& piece : pieces)
            joined += piece;
        EXPECT_EQ(pieces.size(), mode.pieces) << mode.modeButton;
        EXPECT_EQ(ToHex(joined), ToHex(content)) << mode.modeButton;
        // Removes this mode's pieces so the next mode counts only its own.
        for (std::size_t k = 1; k <= pieces.size(); ++k)
            fs::remove(input.string() + "_" + std::to_string(k) + ".txt");
    }
}

// The split at a marker writes its pieces on a thread of its own and asks from there: the box still shows on
// the window's thread, owned by the window, and 否 leaves the earlier pieces as they were.
TEST_F(WindowTest, EarlierPiecesAreAskedAboutOnTheWindowsThread)
{
    const fs::path input = m_dir / "a.txt";
    WriteFile(input, "aXbXc");
    for (int number = 1; number <= 4; ++number)
        WriteFile(input.string() + "_" + std::to_string(number) + ".txt", "old");
    const auto before = Contents(m_dir.Path());
    ChooseInput(input);
    Click("RadioButton3");
    SetEditText("m_hello", Q("X"));
    // IDNO stops the split, so the folder must match the snapshot taken before.
    AnswerQuestion(brasvel::ui::IDNO);
    Click("Button1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Q("“a.txt”之前切出的文件中有 3 个将被替换；另有之前的第 4 个会留下。\n是否继续？"));
    EXPECT_EQ(m_boxes[0].flags, brasvel::ui::MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(m_boxes[0].owner, &Form());
    EXPECT_TRUE(m_boxes[0].onWindowThread);
    EXPECT_EQ(Contents(m_dir.Path()), before);
}

TEST_F(WindowTest, SplitWithoutInputDoesNothing)
{
    // Without a chosen input, pressing Button1 shows nothing.
    SetEditText("SpinEdit1", Q("3"));
    Click("Button1");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(WindowTest, SplitOfAMissingFileShowsTheErrorBox)
{
    ChooseInput(m_dir / "missing.txt");
    SetEditText("SpinEdit1", Q("3"));
    Click("Button1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              Q("Cannot open file \"" + (m_dir / "missing.txt").string() + "\". No such file or directory."));
    EXPECT_EQ(m_boxes[0].title, Q("Brasvel V2.0"));
    EXPECT_EQ(m_boxes[0].flags, MB_ICONERROR);
    // The missing input is not created and no piece is written.
    EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(WindowTest, BrowseCancelKeepsTheInputAndOffersTheLastName)
{
    ChooseInput(m_dir / "first.txt");
    AnswerFileDialog(std::nullopt);
    // Cancel keeps the earlier input, and the dialog offers that name as its file name.
    Click("m_inputBro");
    EXPECT_EQ(Find<QLineEdit>("m_inputEdit")->text(), Q(m_dir / "first.txt"));
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1].fileName, Q(m_dir / "first.txt"));
    EXPECT_EQ(m_dialogs[1].nameFilters,
              (QStringList{Q("Text (*.txt) (*.txt)"), Q("JS/CSS (*.js;*.css) (*.js *.css)"),
                           Q("HTML (*.html;*.htm;*.shtml;*.xml;) (*.html *.htm *.shtml *.xml)"),
                           Q("All Files(*.*) (*)")}));
}

} // namespace
