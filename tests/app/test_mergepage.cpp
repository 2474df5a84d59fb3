/*
 * Drives the merge page of the real window through its buttons, with dialogs and boxes answered by
 * the WindowTest fixture. Tests queue answers with AnswerFileDialog before the click that opens a
 * dialog. They then check the list rows, the boxes in m_boxes, the dialog requests in m_dialogs
 * and the bytes under m_dir. TearDown fails on answers left over, so each queued answer also
 * proves that its dialog opened.
 */
#include "windowfixture.h"

#include "ui/trichedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace
{
using namespace brasvel::test;
using brasvel::ui::MB_ICONERROR;
using brasvel::ui::MB_ICONWARNING;
namespace fs = std::filesystem;

// Notice expected after each successful save, in either mode.
const char* kOk = "OK!!完工！！！";

class MergePage : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ShowPage("m_mer");
    }

    // Writes the file under m_dir and returns its path, so one path can be listed and later read
    // back.
    fs::path File(const char* name, std::string_view content)
    {
        const fs::path path = m_dir / name;
        WriteFile(path, content);
        return path;
    }

    // One open-dialog answer carries the whole batch, so a single press of Button2 lists every
    // path in the order given.
    void Add(std::initializer_list<fs::path> files)
    {
        QStringList chosen;
        for (const fs::path& file : files)
            chosen << Q(file);
        AnswerFileDialog(chosen);
        Click("Button2");
    }

    // Checks the exact count first, then the text, the merge page title and the warning icon of
    // each box in order; a failed ASSERT leaves only this helper.
    void ExpectNotices(std::initializer_list<const char*> texts)
    {
        ASSERT_EQ(m_boxes.size(), texts.size());
        std::size_t i = 0;
        for (const char* text : texts) {
            EXPECT_EQ(m_boxes[i].text, Q(text));
            EXPECT_EQ(m_boxes[i].title, Q("合并器"));
            EXPECT_EQ(m_boxes[i].flags, MB_ICONWARNING);
            ++i;
        }
    }
};

TEST_F(MergePage, ListKeepsBatchesInOrderWithDuplicates)
{
    fs::create_directory(m_dir / "other");
    const fs::path a = File("a.txt", "1"), b = File("b.txt", "2"), otherA = File("other/a.txt", "3");
    Click("Button3"); // clearing an empty list changes nothing
    Add({b, a});
    Add({a, otherA});
    // A cancelled dialog adds no row but is still recorded, which makes three requests.
    AnswerFileDialog(std::nullopt);
    Click("Button2");
    // Rows show file names only: b and a from the first batch, then a.txt and other/a.txt both as
    // a.txt, so duplicates are kept in click order.
    EXPECT_EQ(MergeListRows(), (QStringList{Q("b.txt"), Q("a.txt"), Q("a.txt"), Q("a.txt")}));
    ASSERT_EQ(m_dialogs.size(), 3u);
    EXPECT_EQ(m_dialogs[0].kind, brasvel::ui::FileDialogKind::OpenMany);
    EXPECT_EQ(m_dialogs[0].nameFilters,
              (QStringList{Q("Text (*.txt) (*.txt)"), Q("JS/CSS (*.js;*.css) (*.js *.css)"),
                           Q("HTML (*.html;*.htm;*.shtml;*.xml) (*.html *.htm *.shtml *.xml)")}));

    Form().AddMergeFile("no-separator.txt");
    EXPECT_EQ(MergeListRows().last(), Q("no-separator.txt"));
    Click("Button3");
    EXPECT_TRUE(MergeListRows().isEmpty());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MergePage, ChecksComeInOrderAndMoveTheFocus)
{
    // With an empty list the list check fires first, giving the first of the four notices.
    Click("Button6");
    Form().AddMergeFile((m_dir / "a.txt").string());
    SetEditText("m_sta", Q(""));
    SetEditText("m_end", Q(""));
    Click("Button6");
    EXPECT_EQ(QApplication::focusWidget(), Find("m_sta"));
    SetEditText("m_sta", Q("S"));
    Click("Button6");
    EXPECT_EQ(QApplication::focusWidget(), Find("m_end"));
    // Neither mode selected.
    for (const char* name : {"RadioButton4", "RadioButton5"}) {
        // An auto-exclusive radio button cannot be unchecked, so exclusivity is dropped first.
        Find<QRadioButton>(name)->setAutoExclusive(false);
        Find<QRadioButton>(name)->setChecked(false);
    }
    Click("Button6");
    ExpectNotices({"请加入待合并文件", "请填入 S 开始字符串。。。。", "请填入 E 结束字符串。。。。",
                   "请选择合并方式。。。"});
    EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(MergePage, ModeButtonsShowTheirHint)
{
    Click("RadioButton5");
    EXPECT_TRUE(Find<TRichEdit>("RichEdit1")->toPlainText().startsWith(Q("只是简单将文件相接起来,")));
    Click("RadioButton4");
    EXPECT_EQ(Find<TRichEdit>("RichEdit1")->toPlainText(),
              Q("取文件里的S与E之间的字串合并.文件1\"qqS123E\",文件2\"mmSabcE\",合并后:\"S123ESabcE\""));
}

TEST_F(MergePage, MarkerMergeGathersAndSaves)
{
    // Only the text from S to E is taken, so the second file's three leading bytes never reach the
    // output.
    Add({File("1.txt", "qqS123E"), File("2.txt", Hex("EF BB BF") + "mmSabcE")});
    SetEditText("m_sta", Q("S"));
    SetEditText("m_end", Q("E"));
    const fs::path out = m_dir / "out.txt";
    AnswerFileDialog(QStringList{Q(out)});
    Click("Button6");
    EXPECT_EQ(ReadFile(out), "S123ESabcE");
    ExpectNotices({kOk});
    EXPECT_EQ(m_dialogs.back().kind, brasvel::ui::FileDialogKind::Save);
    EXPECT_EQ(m_dialogs.back().title, Q("已经完成合并。。保存起来吧！！！"));
    EXPECT_EQ(m_dialogs.back().defaultSuffix, Q("txt"));
}

TEST_F(MergePage, MarkerMergeWithNothingFound)
{
    // Per the expected notice, the page's opening markers match nothing here; the one recorded
    // dialog is the open dialog from Add.
    Add({File("1.txt", "no markers here")});
    Click("Button6");
    ExpectNotices({"很抱歉！我们没有找到你给出的开始字串和结束字串。。。"});
    EXPECT_EQ(m_dialogs.size(), 1u) << "no save dialog";
}

TEST_F(MergePage, CancellingTheSaveWritesNothingInBothModes)
{
    Add({File("1.txt", "StaxEnd")});
    for (const char* mode : {"RadioButton4", "RadioButton5"}) {
        Click(mode);
        // Had either mode skipped its save dialog, this cancel answer would be left over and
        // TearDown would fail.
        AnswerFileDialog(std::nullopt);
        Click("Button6");
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"1.txt"});
}

TEST_F(MergePage, PlainMergeKeepsEveryByte)
{
    const fs::path def = File("2.txt", Hex("EF BB BF") + "def");
    Add({File("1.txt", "abc"), def, def});
    Click("RadioButton5");
    const fs::path out = m_dir / "out.txt";
    AnswerFileDialog(QStringList{Q(out)});
    Click("Button6");
    // Plain mode copies each listed file whole, leading bytes included, and the path listed twice
    // goes in twice.
    EXPECT_EQ(ReadFile(out), "abc" + Hex("EF BB BF") + "def" + Hex("EF BB BF") + "def");
    ExpectNotices({kOk});
}

TEST_F(MergePage, OutputAlsoListedIsReadWithItsOldContent)
{
    const fs::path a = File("a.txt", "[1]"), b = File("b.txt", "[2]");
    Add({a, b});
    SetEditText("m_sta", Q("["));
    SetEditText("m_end", Q("]"));
    // Saving onto the listed a gives [1][2], so the inputs were read before a was overwritten.
    AnswerFileDialog(QStringList{Q(a)});
    Click("Button6");
    EXPECT_EQ(ReadFile(a), "[1][2]");

    Click("RadioButton5");
    AnswerFileDialog(QStringList{Q(b)});
    Click("Button6");
    // Plain mode then reads a as now written, [1][2], and b's old [2], writing [1][2][2] to b.
    EXPECT_EQ(ReadFile(b), "[1][2][2]");
    ExpectNotices({kOk, kOk});
}

TEST_F(MergePage, AMissingListedFileShowsTheErrorBoxAndKeepsTheTarget)
{
    const fs::path out = File("out.txt", "keep");
    Add({File("1.txt", "abc")});
    Form().AddMergeFile((m_dir / "gone.txt").string());
    const QString expected =
        Q("Cannot open file \"" + (m_dir / "gone.txt").string() + "\". No such file or directory.");
    for (const char* mode : {"RadioButton5", "RadioButton4"}) {
        Click(mode);
        // Plain mode asks for its target before reading; marker mode fails before any save dialog,
        // so only plain mode takes an answer.
        if (std::string(mode) == "RadioButton5")
            AnswerFileDialog(QStringList{Q(out)});
        Click("Button6");
        ASSERT_FALSE(m_boxes.empty()) << mode;
        EXPECT_EQ(m_boxes.back().text, expected) << mode;
        EXPECT_EQ(m_boxes.back().title, Q("Brasvel V2.0"));
        EXPECT_EQ(m_boxes.back().flags, MB_ICONERROR);
    }
    EXPECT_EQ(m_boxes.size(), 2u);
    // The failed read leaves the target as it was and no temporary file behind.
    EXPECT_EQ(ReadFile(out), "keep");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"1.txt", "out.txt"}));
}

} // namespace
