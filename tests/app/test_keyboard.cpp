// The window driven by the keyboard as on the users' platform, and the file filter "All Files(*.*)".

#include "windowfixture.h"

#include "ui/tfiledialog.h"
#include "ui/trichedit.h"

#include <QAbstractSpinBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace
{
using namespace brasvel;
using namespace brasvel::test;
namespace fs = std::filesystem;

// Adds nothing to WindowTest; it only groups the keyboard tests under their own suite name.
class Keyboard : public WindowTest
{
};

TEST_F(Keyboard, TabLeavesEveryTextBoxWithItsTextUnchanged)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "line one\r\nline two");
    OpenInReplacePage(file);
    // Each entry pairs a page with the rich edit on it, so ShowPage can make the box visible
    // before it is given focus.
    const struct {
        const char* page;
        const char* box;
    } boxes[] = {{"m_cut", "m_desc"}, {"m_mer", "RichEdit1"}, {"m_rep", "m_repRich"}};
    for (const auto& b : boxes) {
        ShowPage(b.page);
        auto* box = Find<TRichEdit>(b.box);
        const textio::Text before = box->Text();
        // Each box is tried twice: with no modifier the key is Key_Tab, and with Shift it is
        // Key_Backtab plus Shift, so focus leaving is checked in both directions.
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            box->setFocus();
            // Lets the focus change take effect before it is read; the ASSERT stops the test if
            // the box could not take focus, since the Tab check would then prove nothing.
            QApplication::processEvents();
            ASSERT_TRUE(box->hasFocus()) << b.box;
            // The key goes to whatever widget holds focus, as a real key press would, and not
            // straight to the box object.
            QTest::keyClick(QApplication::focusWidget(), modifiers ? Qt::Key_Backtab : Qt::Key_Tab,
                            modifiers);
            EXPECT_FALSE(box->hasFocus()) << b.box;
            // The text must be byte for byte the same, so the Tab key was not inserted as a
            // character.
            EXPECT_EQ(box->Text(), before) << b.box;
        }
    }
    // None of the six key presses may bring up a message box.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Keyboard, EnterPressesTheFocusedButtonOfEachPage)
{
    const fs::path file = m_dir / "a.txt";
    WriteFile(file, "hello world");
    ChooseInput(file);
    SetEditText("SpinEdit1", QStringLiteral("4"));
    Find<QPushButton>("Button1")->setFocus();
    // Return on the focused split button must start the split and show exactly one box, the done
    // message.
    QTest::keyClick(Find<QPushButton>("Button1"), Qt::Key_Return);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.back().text, Q("切割完毕！！收工！！！"));

    ShowPage("m_mer");
    Find<QPushButton>("Button6")->setFocus();
    // The keypad Enter key arrives as Key_Enter with KeypadModifier and is checked apart from
    // Return; the merge list is empty here, so the box asks for files to be added.
    QTest::keyClick(Find<QPushButton>("Button6"), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes.back().text, Q("请加入待合并文件"));

    OpenInReplacePage(file);
    SetEditText("m_repEdit1", Q("world"));
    SetEditText("m_repEdit2", Q("there"));
    // The answer is queued before the click because the save question comes up during it; with
    // IDNO nothing is saved and the result shows only in the box.
    AnswerQuestion(ui::IDNO);
    Find<QPushButton>("m_repBut")->setFocus();
    QTest::keyClick(Find<QPushButton>("m_repBut"), Qt::Key_Return);
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes.back().text, Q("替换完毕，是否需要保存？？？"));
    EXPECT_EQ(Find<TRichEdit>("m_repRich")->Text(), "hello there");
}

TEST_F(Keyboard, TypingAfterAModeSwitchReplacesTheOldText)
{
    // RadioButton3 starts with "hello" in m_hello; the key event sent below must replace it, so
    // the expected text is the typed character alone.
    Click("RadioButton3");
    // A character typed through an input method: a key event with its text.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, Q("章"));
    QApplication::sendEvent(QApplication::focusWidget(), &typed);
    EXPECT_EQ(Find<QLineEdit>("m_hello")->text(), Q("章"));

    Click("RadioButton2");
    SetEditText("SpinEdit2", QStringLiteral("3"));
    Click("RadioButton1");
    Click("RadioButton2");
    // SpinEdit2 still holds 3 from before; typing 7 must give "7", not "37", so coming back to the
    // mode selected the old text.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(Find<QAbstractSpinBox>("SpinEdit2")->text(), QStringLiteral("7"));

    // Reached by Tab (the next enabled control after the hint box), the spin edit's text is selected too.
    Find("m_desc")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Focus may land on the spin box's inner line edit, so either the box or one of its children
    // is accepted.
    ASSERT_TRUE(Find("SpinEdit2")->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == Find("SpinEdit2"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    EXPECT_EQ(Find<QAbstractSpinBox>("SpinEdit2")->text(), QStringLiteral("9"));
}

TEST_F(Keyboard, MergeListRowsShowTheirPathAsTooltip)
{
    // A long non-ASCII name, so the full path is likely to be wider than its column.
    const fs::path file = m_dir / "2023年第一季度销售报告汇总.txt";
    WriteFile(file, "x");
    Form().AddMergeFile(file.string());
    auto* list = Find<QTableWidget>("ListView1");
    EXPECT_EQ(list->item(0, 1)->toolTip(), Q(file));
    list->setCurrentCell(0, 0);
    // Asking for column 0 must end on column 1.
    EXPECT_EQ(list->currentColumn(), 1) << "the focus frame is on a cell that can be seen";
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Qt's own file dialog with the filters as the window gives them: "All Files(*.*)" lists a file without a
// dot.
TEST(FileFilters, AllFilesListsNamesWithoutADot)
{
    TempDir dir;
    WriteFile(dir / "README", "x");
    WriteFile(dir / "notes.txt", "x");
    // Each "description|pattern" pair becomes one Qt filter "description (pattern)", with *.*
    // turned into * so that README, which has no dot, still matches.
    const QStringList filters = ui::NameFiltersFrom(QStringLiteral("Text (*.txt)|*.txt|All Files(*.*)|*.*"));
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Text (*.txt) (*.txt)"), QStringLiteral("All Files(*.*) (*)")}));

    QFileDialog dialog(nullptr, QString(), Q(dir.Path()));
    // The non-native dialog is needed so that findChild can reach Qt's own model and list view.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.last());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // Reads the rows under the view's root and sorts them, so the order the model gives does not
    // matter.
    const auto listed = [&] {
        QStringList names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
        names.sort();
        return names;
    };
    // QTRY_COMPARE keeps running events and retrying, because QFileSystemModel fills its rows in
    // after the directory is set.
    QTRY_COMPARE(listed(), (QStringList{QStringLiteral("README"), QStringLiteral("notes.txt")}));
}

} // namespace
