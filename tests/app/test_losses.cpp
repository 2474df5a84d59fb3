// The question before a conversion to the ANSI code page writes characters as '?' or as a look-alike: asked
// on each page that converts a file, before anything is put in place. 是 goes on; 否 leaves the folder, the
// page and the box as they were.
#include "windowfixture.h"

#include "platform/codepage.h"
#include "ui/trichedit.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace
{
using namespace brasvel::test;
using brasvel::ui::IDNO;
using brasvel::ui::IDYES;
using brasvel::ui::MB_ICONWARNING;
using brasvel::ui::MB_YESNO;
namespace fs = std::filesystem;

// UTF-8 that code page 936 cannot hold whole: Korean is not in GBK, and the emoji is two UTF-16 units.
const std::string kKorean = "ab S\r\n中文 한국어 😀 E\r\n";
// Its Text in 936.
const std::string kKorean936 = "ab S\r\n" + Hex("D6 D0 CE C4") + " ??? ?? E\r\n";
const char* kKoreanQuestion = "文件“k.txt”中有 4 个字符在代码页 936 中没有对应字符，将写成“?”"
                              "（第一个是 U+D55C，在第 2 行第 4 列）。\n是否继续？";

enum class Page { SplitBySize, SplitIntoParts, SplitByString, MarkerMerge, ReplaceLoad };

const char* TitleOf(Page page)
{
    switch (page) {
    case Page::MarkerMerge:
        return "合并器";
    case Page::ReplaceLoad:
        return "字符替换";
    default:
        return "Brasvel";
    }
}

class Losses : public WindowTest
{
protected:
    TRichEdit* Box() { return Find<TRichEdit>("m_repRich"); }

    // Starts the page's work on `file`. On the merge page, `saveAs` answers the save dialog (none: no
    // dialog expected).
    void Start(Page page, const fs::path& file, const std::optional<fs::path>& saveAs = std::nullopt)
    {
        switch (page) {
        case Page::SplitBySize:
        case Page::SplitIntoParts:
        case Page::SplitByString:
            ShowPage("m_cut");
            ChooseInput(file);
            if (page == Page::SplitBySize) {
                Click("RadioButton1");
                SetEditText("SpinEdit1", Q("8"));
            } else if (page == Page::SplitIntoParts) {
                Click("RadioButton2");
                SetEditText("SpinEdit2", Q("2"));
            } else {
                Click("RadioButton3");
                SetEditText("m_hello", Q("S"));
            }
            Click("Button1");
            break;
        case Page::MarkerMerge:
            ShowPage("m_mer");
            Click("Button3");
            Form().AddMergeFile(file.string());
            SetEditText("m_sta", Q("S"));
            SetEditText("m_end", Q("E"));
            if (saveAs)
                AnswerFileDialog(QStringList{Q(*saveAs)});
            Click("Button6");
            break;
        case Page::ReplaceLoad:
            OpenInReplacePage(file);
            break;
        }
    }
};

struct LossCase {
    const char* name;
    Page page;
    int answer;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << c.name;
}

class LossQuestion : public Losses, public testing::WithParamInterface<LossCase>
{
};

TEST_P(LossQuestion, AskedBeforeAnythingIsPutInPlace)
{
    const LossCase& c = GetParam();
    const fs::path file = m_dir / "k.txt";
    WriteFile(file, kKorean);
    // The replace page holds an earlier text, which 否 must leave in place.
    if (c.page == Page::ReplaceLoad) {
        WriteFile(m_dir / "earlier.txt", std::string("earlier\0text", 12));
        OpenInReplacePage(m_dir / "earlier.txt");
    }
    const auto folderBefore = Contents(m_dir.Path());
    const QString repPathBefore = Find<QLineEdit>("m_repEdit")->text();
    const std::string boxBefore = Box()->Text();
    const std::size_t dialogsBefore = m_dialogs.size();
    const fs::path out = m_dir / "out.txt";

    AnswerQuestion(c.answer);
    Start(c.page, file, c.answer == IDYES ? std::optional(out) : std::nullopt);

    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes[0].text, Q(kKoreanQuestion));
    EXPECT_EQ(m_boxes[0].title, Q(TitleOf(c.page)));
    EXPECT_EQ(m_boxes[0].flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(m_boxes[0].owner, &Form());
    EXPECT_TRUE(m_boxes[0].onWindowThread);
    // The browse dialogs that started the work; the merge's save dialog comes only after 是.
    const std::size_t ownDialogs = c.page == Page::MarkerMerge ? 0 : 1;

    if (c.answer == IDNO) {
        EXPECT_EQ(m_boxes.size(), 1u) << "nothing more is said after 否";
        EXPECT_EQ(Contents(m_dir.Path()), folderBefore);
        EXPECT_EQ(m_dialogs.size(), dialogsBefore + ownDialogs) << "no save dialog";
        EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), repPathBefore);
        EXPECT_EQ(Box()->Text(), boxBefore);
        return;
    }
    switch (c.page) {
    case Page::SplitBySize:
    case Page::SplitIntoParts:
    case Page::SplitByString: {
        std::string joined;
        for (const std::string& piece : PieceContents(file))
            joined += piece;
        EXPECT_EQ(ToHex(joined), ToHex(kKorean936));
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].flags, MB_ICONWARNING) << "the notice that the split is done";
        break;
    }
    case Page::MarkerMerge:
        EXPECT_EQ(ToHex(ReadFile(out)), ToHex("S\r\n" + Hex("D6 D0 CE C4") + " ??? ?? E"));
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, Q("OK!!完工！！！"));
        break;
    case Page::ReplaceLoad:
        EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(file));
        EXPECT_EQ(ToHex(Box()->Text()), ToHex(kKorean936));
        // The box holds the '?' now: a replace and save writes it without asking again.
        SetEditText("m_repEdit1", Q("ab"));
        SetEditText("m_repEdit2", Q("xy"));
        AnswerQuestion(IDYES);
        AnswerFileDialog(QStringList{Q(out)});
        Click("m_repBut");
        EXPECT_EQ(ToHex(ReadFile(out)), ToHex("xy" + kKorean936.substr(2)));
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, Q("替换完毕，是否需要保存？？？"));
        break;
    }
}

const LossCase kLossCases[] = {
    {"split_by_size_yes", Page::SplitBySize, IDYES},
    {"split_by_size_no", Page::SplitBySize, IDNO},
    {"split_into_parts_yes", Page::SplitIntoParts, IDYES},
    {"split_into_parts_no", Page::SplitIntoParts, IDNO},
    {"split_by_string_yes", Page::SplitByString, IDYES},
    {"split_by_string_no", Page::SplitByString, IDNO},
    {"marker_merge_yes", Page::MarkerMerge, IDYES},
    {"marker_merge_no", Page::MarkerMerge, IDNO},
    {"replace_load_yes", Page::ReplaceLoad, IDYES},
    {"replace_load_no", Page::ReplaceLoad, IDNO},
};

INSTANTIATE_TEST_SUITE_P(Pages, LossQuestion, testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that converts without a loss goes its way with no question (the fixture fails on one).
TEST_F(Losses, NoQuestionForALosslessConversion)
{
    const fs::path file = m_dir / "zh.txt";
    WriteFile(file, "ab S\r\n中文 E\r\n");
    for (Page page : {Page::SplitBySize, Page::SplitIntoParts, Page::SplitByString, Page::MarkerMerge,
                      Page::ReplaceLoad}) {
        m_boxes.clear();
        // The pieces of the split before would be asked about.
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            if (entry.path() != file)
                fs::remove(entry.path());
        }
        Start(page, file, m_dir / "out.txt");
        for (const ShownBox& box : m_boxes)
            EXPECT_EQ(box.flags, MB_ICONWARNING) << TitleOf(page) << ": " << box.text.toStdString();
    }
    EXPECT_EQ(ToHex(Box()->Text()), ToHex("ab S\r\n" + Hex("D6 D0 CE C4") + " E\r\n"));
}

// What the question says: each kind of loss, the code page, where the first one is, and the file's name.
TEST_F(Losses, TheQuestionSaysWhatIsLostAndWhere)
{
    const struct {
        const char* name;
        unsigned codePage;
        const char* fileName;
        std::string content;
        const char* question;
    } cases[] = {
        {"chinese_in_1252", 1252, "zh.txt", "a\n\n  中文",
         "文件“zh.txt”中有 2 个字符在代码页 1252 中没有对应字符，将写成“?”"
         "（第一个是 U+4E2D，在第 3 行第 3 列）。\n是否继续？"},
        {"best_fit_in_936", 936, "fit.txt", "x\xC3\x80y",
         "文件“fit.txt”中有 1 个字符在代码页 936 中没有对应字符，将写成外形相近的字符"
         "（第一个是 U+00C0，在第 1 行第 2 列）。\n是否继续？"},
        {"both_in_936", 936, "both.txt", "中\xC3\x80\n😀",
         "文件“both.txt”中有 2 个字符在代码页 936 中没有对应字符：\n"
         "1 个将写成“?”（第一个是 U+1F600，在第 2 行第 1 列）；\n"
         "1 个将写成外形相近的字符（第一个是 U+00C0，在第 1 行第 2 列）。\n是否继续？"},
        {"percent_in_the_name", 936, "100%1 %2.txt", "한",
         "文件“100%1 %2.txt”中有 1 个字符在代码页 936 中没有对应字符，将写成“?”"
         "（第一个是 U+D55C，在第 1 行第 1 列）。\n是否继续？"},
    };
    for (const auto& c : cases) {
        brasvel::platform::SetAnsiCodePage(c.codePage);
        WriteFile(m_dir / c.fileName, c.content);
        m_boxes.clear();
        AnswerQuestion(IDNO);
        OpenInReplacePage(m_dir / c.fileName);
        ASSERT_EQ(m_boxes.size(), 1u) << c.name;
        EXPECT_EQ(m_boxes[0].text, Q(c.question)) << c.name;
    }
}

// The real box, shown while the work waits on its own thread: a warning with 是 and 否 in front of the
// window.
TEST_F(Losses, TheRealBoxIsAskedOnTheWindowsThread)
{
    const fs::path file = m_dir / "k.txt";
    WriteFile(file, kKorean);
    brasvel::ui::SetMessageBoxResponder({});
    struct {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QWidget* parent = nullptr;
    } seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget()};
        box->button(QMessageBox::No)->click();
    });
    answer.start(10);
    Start(Page::SplitBySize, file);
    EXPECT_EQ(seen.title, Q("Brasvel"));
    EXPECT_EQ(seen.text, Q(kKoreanQuestion));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.parent, &Form());
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"k.txt"});
}

} // namespace
