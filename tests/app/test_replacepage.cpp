/*
 * Drives the replace page: a file is loaded through its browse button and the old and new strings
 * go into the two edits. Each press of m_repBut replaces, asks whether to save and, on IDYES,
 * opens a save dialog. Tests check the box text, the saved bytes and the recorded boxes. Several
 * cases pin down that a file loaded and not typed into is replaced as raw bytes, while typing
 * makes the box's shown text the one replaced and saved.
 */
#include "windowfixture.h"

#include "platform/codepage.h"
#include "platform/progress.h"
#include "ui/trichedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>

namespace
{
using namespace brasvel::test;
using brasvel::ui::IDNO;
using brasvel::ui::IDYES;
using brasvel::ui::MB_ICONERROR;
using brasvel::ui::MB_ICONWARNING;
using brasvel::ui::MB_YESNO;
namespace fs = std::filesystem;

// The question asked after a press, even when nothing matched.
const char* kQuestion = "替换完毕，是否需要保存？？？";

// A Text as an edit shows it.
QString Shown(std::string_view ansi)
{
    // Decodes with the current ANSI code page, giving the text the box would show for those bytes.
    return QString::fromStdU16String(brasvel::platform::AnsiToWide(ansi));
}

// Every occurrence of `from` in `text` by `to`, byte for byte.
std::string ReplacedBytes(std::string text, std::string_view from, std::string_view to)
{
    // Searching resumes after the inserted text, so that text is never matched again: abc with b
    // to bb finds b at 1, gives abbc, then searches from 3 and stops.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ReplacePage : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShowPage("m_rep");
    }

    TRichEdit* Box() { return Find<TRichEdit>("m_repRich"); }

    void Load(const fs::path& path)
    {
        AnswerFileDialog(QStringList{Q(path)});
        Click("m_repBro");
    }

    // One press of "开始替换", answering its question; `saveAs` chooses the file on Yes.
    void Replace(const char* oldString, const char* newString, int answer, const fs::path& saveAs = {})
    {
        // The char* form reads its arguments as UTF-8; pass Shown output through the QString form.
        Replace(Q(oldString), Q(newString), answer, saveAs);
    }
    void Replace(const QString& oldString, const QString& newString, int answer, const fs::path& saveAs = {})
    {
        SetEditText("m_repEdit1", oldString);
        SetEditText("m_repEdit2", newString);
        // Only IDYES queues a save answer, so an IDNO press leaves nothing over for TearDown to
        // flag.
        AnswerQuestion(answer);
        if (answer == IDYES)
            AnswerFileDialog(QStringList{Q(saveAs)});
        Click("m_repBut");
    }
};

TEST_F(ReplacePage, NothingLoadedDoesNothing)
{
    // Text set in the box with no file loaded through browse is not worked on: no question, no
    // change.
    Box()->setPlainText(Q("abc"));
    SetEditText("m_repEdit1", Q("b"));
    Click("m_repBut");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Box()->toPlainText(), Q("abc"));
}

TEST_F(ReplacePage, EmptyOldStringAsksForOne)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "abc");
    Load(file);
    // No answer is queued, so a question here would be flagged; only the warning shows.
    Click("m_repBut");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Q("请输入需要替换的字符串！！不然我怎么工作？？？"));
    EXPECT_EQ(m_boxes[0].title, Q("字符替换"));
    EXPECT_EQ(m_boxes[0].flags, MB_ICONWARNING);
    EXPECT_EQ(QApplication::focusWidget(), Find("m_repEdit1"));
}

TEST_F(ReplacePage, ReplacesEachPressAndSavesOnYes)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "abc");
    Load(file);
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(file));
    Replace("b", "bb", IDNO);
    EXPECT_EQ(Box()->Text(), "abbc");
    // Each press works on the current text: abbc with b to bb gives abbbbc.
    Replace("b", "bb", IDYES, m_dir / "out.txt");
    EXPECT_EQ(Box()->Text(), "abbbbc");
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "abbbbc");
    // Only the chosen file is written; the loaded one keeps its bytes.
    EXPECT_EQ(ReadFile(file), "abc");
    // The question comes also when nothing was replaced.
    Replace("zzz", "y", IDNO);
    ASSERT_EQ(m_boxes.size(), 3u);
    for (const auto& box : m_boxes) {
        EXPECT_EQ(box.text, Q(kQuestion));
        EXPECT_EQ(box.title, Q("字符替换"));
        EXPECT_EQ(box.flags, MB_YESNO | MB_ICONWARNING);
    }
}

TEST_F(ReplacePage, SavesInTheAnsiCodePageWithoutAMark)
{
    // Each case loads its file over the last under the code page set in SetUp and saves to the
    // same out.txt; the expected bytes carry no leading mark and keep the file's line breaks and
    // NULs, and in the last case nothing matches, so the bytes come back unchanged.
    const struct {
        const char* name;
        std::string content;
        const char* oldString;
        const char* newString;
        std::string saved;
    } cases[] = {
        {"utf8", Hex("EF BB BF E4 BD A0 E5 A5 BD") + "abc", "b", "B", Hex("C4 E3 BA C3") + "aBc"},
        {"utf16", Hex("FF FE 60 4F 61 00"), "a", "\xe5\xa5\xbd", Hex("C4 E3 BA C3")},
        {"gbk_crlf", Hex("C4 E3 0D 0A 62 0D 0A 0D 0A"), "b", "x", Hex("C4 E3 0D 0A 78 0D 0A 0D 0A")},
        {"lf", "a\nb\n", "b", "x", "a\nx\n"},
        {"nul_is_a_character", std::string("ab\0cd", 5), "a", "x", std::string("xb\0cd", 5)},
        {"not_on_a_second_byte", Hex("88 41 42 43"), "ABC", "x", Hex("88 41 42 43")},
    };
    for (const auto& c : cases) {
        const fs::path file = m_dir / (std::string(c.name) + ".txt");
        WriteFile(file, c.content);
        Load(file);
        Replace(c.oldString, c.newString, IDYES, m_dir / "out.txt");
        EXPECT_EQ(ToHex(ReadFile(m_dir / "out.txt")), ToHex(c.saved)) << c.name;
    }
}

// The box cannot hold every byte (it keeps no lone CR, no mix of line breaks, no pair the code page lacks,
// and shows a no-break space like a space): what is loaded and not edited is replaced and saved as bytes.
TEST_F(ReplacePage, ChangesOnlyTheReplacedBytes)
{
    // Expected bytes come from ReplacedBytes on the raw content, while the edits get the strings
    // as Shown renders them, so every byte outside the matches must survive: cr_cr_lf saves a CR
    // CR LF c CR CR LF.
    const struct {
        const char* name;
        unsigned codePage;
        std::string content;
        std::string oldString;
        std::string newString;
    } cases[] = {
        {"mixed_breaks", 936, "one\ntwo\r\nthree\rfour\r\n\r", "o", "0\r"},
        {"cr_cr_lf", 936, "a\r\r\nb\r\r\n", "b", "c"},
        {"pair_936_lacks", 936, Hex("61 81 30 62 0D 0A"), "b", "\xC4\xE3"},
        {"no_break_space_1252", 1252, Hex("61 A0 62 A0"), "\xA0", " "},
    };
    for (const auto& c : cases) {
        // This code page lasts for the rest of the test; SetUp resets it for the next.
        brasvel::platform::SetAnsiCodePage(c.codePage);
        const fs::path file = m_dir / (std::string(c.name) + ".txt");
        WriteFile(file, c.content);
        Load(file);
        Replace(Shown(c.oldString), Shown(c.newString), IDYES, m_dir / "out.txt");
        EXPECT_EQ(ToHex(ReadFile(m_dir / "out.txt")),
                  ToHex(ReplacedBytes(c.content, c.oldString, c.newString)))
            << c.name;
    }
}

TEST_F(ReplacePage, TypingMakesTheBoxsTextTheOneReplacedAndSaved)
{
    brasvel::platform::SetAnsiCodePage(1252);
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, Hex("61 A0 62 0D 0A 63"));
    Load(file);
    // The A0 byte becomes a space in the box; nothing is saved yet.
    Replace(Shown("\xA0"), Q(" "), IDNO);
    // The box shows the space the replace put in, so typing keeps it.
    Box()->moveCursor(QTextCursor::End);
    // After typing, the box's text is what gets replaced and saved: its line break goes out as CR
    // LF and the space stays, giving a b CR LF C!.
    QTest::keyClicks(Box(), QStringLiteral("!"));
    Replace("c", "C", IDYES, m_dir / "out.txt");
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "a b\r\nC!");

    // A file opened after typing is worked on as its bytes again.
    const fs::path other = m_dir / "other.txt";
    WriteFile(other, "x\ry\r\n\xA0");
    // A fresh load returns to the file's bytes, so its lone CR and A0 byte survive a save with no
    // match.
    Load(other);
    Replace("zzz", "", IDYES, m_dir / "out.txt");
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "x\ry\r\n\xA0");
}

// A NUL is a character like any other: loaded, shown as ␀, replaced around and saved, also once the user has
// typed in the box and its text is read from what it shows.
TEST_F(ReplacePage, NulsAreKeptAndShownAsASign)
{
    const char nulText[] = "line1 hello\r\nline2\0 after hello\r\n";
    // sizeof minus one drops only the terminating NUL and keeps the one inside.
    const std::string content(nulText, sizeof nulText - 1);
    const char replacedText[] = "line1 X\r\nline2\0 after X\r\n";
    const std::string replaced(replacedText, sizeof replacedText - 1);
    for (const unsigned codePage : {936u, 1252u}) {
        for (const bool typed : {false, true}) {
            brasvel::platform::SetAnsiCodePage(codePage);
            const fs::path file = m_dir / "nul.txt";
            WriteFile(file, content);
            Load(file);
            // The NUL shows as U+2400 and each CR LF as one line break.
            EXPECT_EQ(Box()->toPlainText(), Q("line1 hello\nline2␀ after hello\n")) << codePage;
            if (typed) {
                Box()->moveCursor(QTextCursor::Start);
                // Typing switches to the shown text, yet the save still turns the sign back into a
                // NUL byte, with ! in front.
                QTest::keyClicks(Box(), QStringLiteral("!"));
            }
            Replace("hello", "X", IDYES, m_dir / "out.txt");
            EXPECT_EQ(ToHex(ReadFile(m_dir / "out.txt")), ToHex((typed ? "!" : "") + replaced))
                << codePage << (typed ? " typed" : "");
            EXPECT_TRUE(Box()->toPlainText().contains(QChar(0x2400)));
        }
    }
}

// A fill that is stopped leaves the box showing the text before, and that text is what the page works on.
TEST_F(ReplacePage, AStoppedFillKeepsTheTextBefore)
{
    // Reports cancel at its first check, so the fill stops at once.
    struct StopAtOnce : brasvel::platform::ProgressSink {
        void Advance(std::int64_t, std::int64_t) override {}
        bool Cancelled() override { return true; }
    } stop;
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "a\rb\x81\x30");
    Load(file);
    brasvel::platform::Progress::SetPause(std::chrono::milliseconds(0));
    // This is 3 << 20 = 3145728 bytes of x, filled with the pause at zero only around this call;
    // SetText must throw OperationCancelled.
    EXPECT_THROW(Box()->SetText(std::string(std::size_t{3} << 20, 'x'), &stop),
                 brasvel::platform::OperationCancelled);
    brasvel::platform::Progress::SetPause(std::chrono::milliseconds(50));
    Replace("b", "c", IDYES, m_dir / "out.txt");
    // The lone CR and trailing bytes survive, so the page still works on the bytes loaded before
    // the stopped fill.
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "a\rc\x81\x30");
}

TEST_F(ReplacePage, LongStringsAreTakenWhole)
{
    const fs::path file = m_dir / "a.txt";
    // At 40000 characters, the old string must still be read from its edit whole.
    const std::string longOld(40000, 'a');
    WriteFile(file, "<" + longOld + ">");
    Load(file);
    Replace(longOld.c_str(), "b", IDNO);
    EXPECT_EQ(Box()->Text(), "<b>");
}

TEST_F(ReplacePage, BrowseSharesTheSplitPagesDialog)
{
    // The name chosen on the split page is offered by this page's browse dialog, as the second
    // recorded request shows.
    ShowPage("m_cut");
    ChooseInput(m_dir / "chosen.txt");
    ShowPage("m_rep");
    AnswerFileDialog(std::nullopt);
    Click("m_repBro");
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1].fileName, Q(m_dir / "chosen.txt"));
    // A cancel loads nothing and leaves the path edit empty.
    EXPECT_TRUE(Find<QLineEdit>("m_repEdit")->text().isEmpty());
}

TEST_F(ReplacePage, AFileThatCannotBeLoadedKeepsTheText)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "abc");
    Load(file);
    // The failed load shows the error box but still puts the new path in the edit.
    Load(m_dir / "missing.txt");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              Q("Cannot open file \"" + (m_dir / "missing.txt").string() + "\". No such file or directory."));
    EXPECT_EQ(m_boxes[0].flags, MB_ICONERROR);
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(m_dir / "missing.txt"));
    EXPECT_EQ(Box()->Text(), "abc");
}

TEST_F(ReplacePage, SaveFailureKeepsTheTextAndTheTarget)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "abc");
    Load(file);
    // The file is made owner-read-only, so creating the save file fails.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    Replace("a", "x", IDYES, file);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, Q("Cannot create file \"" + file.string() + "\". Permission denied."));
    // The replace stays in the box; only the write failed, and the file keeps abc.
    EXPECT_EQ(Box()->Text(), "xbc");
    EXPECT_EQ(ReadFile(file), "abc");
}

} // namespace
