#include "windowfixture.h"

#include "ui/trichedit.h"

#include <QApplication>
#include <QLineEdit>

namespace
{
using namespace brasvel::test;
using brasvel::ui::IDNO;
using brasvel::ui::IDYES;
using brasvel::ui::MB_ICONERROR;
using brasvel::ui::MB_ICONWARNING;
using brasvel::ui::MB_YESNO;
namespace fs = std::filesystem;

const char* kQuestion = "替换完毕，是否需要保存？？？";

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
        SetEditText("m_repEdit1", Q(oldString));
        SetEditText("m_repEdit2", Q(newString));
        AnswerQuestion(answer);
        if (answer == IDYES)
            AnswerFileDialog(QStringList{Q(saveAs)});
        Click("m_repBut");
    }
};

TEST_F(ReplacePage, NothingLoadedDoesNothing)
{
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
    Replace("b", "bb", IDYES, m_dir / "out.txt");
    EXPECT_EQ(Box()->Text(), "abbbbc");
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "abbbbc");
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
        {"nul_ends_the_text", std::string("ab\0cd", 5), "a", "x", "xb"},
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

TEST_F(ReplacePage, LongStringsAreTakenWhole)
{
    const fs::path file = m_dir / "a.txt";
    const std::string longOld(40000, 'a');
    WriteFile(file, "<" + longOld + ">");
    Load(file);
    Replace(longOld.c_str(), "b", IDNO);
    EXPECT_EQ(Box()->Text(), "<b>");
}

TEST_F(ReplacePage, BrowseSharesTheSplitPagesDialog)
{
    ShowPage("m_cut");
    ChooseInput(m_dir / "chosen.txt");
    ShowPage("m_rep");
    AnswerFileDialog(std::nullopt);
    Click("m_repBro");
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1].fileName, Q(m_dir / "chosen.txt"));
    EXPECT_TRUE(Find<QLineEdit>("m_repEdit")->text().isEmpty());
}

TEST_F(ReplacePage, AFileThatCannotBeLoadedKeepsTheText)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "abc");
    Load(file);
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
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    Replace("a", "x", IDYES, file);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, Q("Cannot create file \"" + file.string() + "\". Permission denied."));
    EXPECT_EQ(Box()->Text(), "xbc");
    EXPECT_EQ(ReadFile(file), "abc");
}

} // namespace
