/*
 * Drives the real window with made-up drag-and-drop events and checks where dropped names land on
 * each page. The first name fills the split input. The merge list takes every name in order. The
 * replace page loads the first file. Refusing targets take nothing. DropOn sends enter, then drop,
 * to one widget.
 */
#include "windowfixture.h"

#include "ui/trichedit.h"
#include "ui/tspinedit.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

class Drops : public WindowTest
{
protected:
    // A drag that enters `target` and drops there, as the system delivers it; true when it was taken.
    bool DropOn(QWidget* target, const std::vector<fs::path>& files, bool alsoAsText = true)
    {
        QMimeData data;
        QList<QUrl> urls;
        QString text;
        for (const fs::path& file : files) {
            // As file managers send names: the path's own bytes, percent-encoded.
            urls << QUrl::fromEncoded("file://" +
                                      QByteArray::fromStdString(file.string()).toPercentEncoding("/"));
            // The text copy lists the same URLs, one per line.
            text += urls.back().toString() + QLatin1Char('\n');
        }
        data.setUrls(urls);
        if (alsoAsText)
            data.setText(text); // file managers send both; edits would take the text
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts ignored, so isAccepted reports only what the target's handler decided.
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        // Only reached after an accepted enter, as Qt delivers a drag.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // Creates the file in the fixture's folder with the given content and returns its path.
    fs::path File(const std::string& name, std::string_view content = "x")
    {
        const fs::path path = m_dir / name;
        WriteFile(path, content);
        return path;
    }
};

TEST_F(Drops, SplitPageTakesTheFirstName)
{
    Click("RadioButton2");
    SetEditText("SpinEdit2", Q("7"));
    const fs::path a = File("a.txt"), b = File("b.txt"), c = File("c.txt");
    EXPECT_TRUE(DropOn(Find("m_inputEdit"), {a, b, c}));
    EXPECT_EQ(Find<QLineEdit>("m_inputEdit")->text(), Q(a));
    // Dropping a folder on the start button also replaces the input, while the mode and count set
    // before stay.
    EXPECT_TRUE(DropOn(Find("Button1"), {m_dir.Path()}));
    EXPECT_EQ(Find<QLineEdit>("m_inputEdit")->text(), Q(m_dir.Path())) << "a folder goes in like a file";
    EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_EQ(Find<TSpinEdit>("SpinEdit2")->Value(), 7);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Drops, MergePageAddsEveryNameInOrder)
{
    ShowPage("m_mer");
    const fs::path a = File("a.txt"), b = File("b.txt");
    Form().AddMergeFile(File("first.txt").string());
    // Duplicates are kept: b is listed twice. The list, the merge button and the start edit all
    // append after the row added beforehand.
    EXPECT_TRUE(DropOn(Find<QTableWidget>("ListView1")->viewport(), {b, a, b}));
    EXPECT_TRUE(DropOn(Find("Button6"), {m_dir.Path()}));
    EXPECT_TRUE(DropOn(Find("m_sta"), {a}));
    EXPECT_EQ(MergeListRows(), (QStringList{Q("first.txt"), Q("b.txt"), Q("a.txt"), Q("b.txt"),
                                            Q(m_dir.Path().filename()), Q("a.txt")}));
    EXPECT_EQ(Find<QLineEdit>("m_sta")->text(), Q("Sta")) << "the edit did not take the drop as text";
}

TEST_F(Drops, ReplacePageLoadsTheFirstFile)
{
    ShowPage("m_rep");
    const fs::path a = File("a.txt", "first"), b = File("b.txt", "second");
    EXPECT_TRUE(DropOn(Find<TRichEdit>("m_repRich")->viewport(), {a, b}));
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(a));
    EXPECT_EQ(Find<TRichEdit>("m_repRich")->Text(), "first");
    // The replace button takes a drop too and loads b over the shown text.
    EXPECT_TRUE(DropOn(Find("m_repBut"), {b}));
    EXPECT_EQ(Find<TRichEdit>("m_repRich")->Text(), "second");
}

TEST_F(Drops, ReplacePageWithAnUnreadableFileShowsTheErrorBox)
{
    ShowPage("m_rep");
    EXPECT_TRUE(DropOn(Find("m_repEdit1"), {File("a.txt", "kept")}));
    // This file was never created, so loading fails after the path edit was set, and the box keeps
    // the earlier text.
    EXPECT_TRUE(DropOn(Find("m_repEdit1"), {m_dir / "gone.txt"}));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text,
              Q("Cannot open file \"" + (m_dir / "gone.txt").string() + "\". No such file or directory."));
    EXPECT_EQ(m_boxes[0].title, Q("Brasvel V2.0"));
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(m_dir / "gone.txt"));
    EXPECT_EQ(Find<TRichEdit>("m_repRich")->Text(), "kept");
}

TEST_F(Drops, TabStripBannerAndHiddenPagesRefuse)
{
    const fs::path a = File("a.txt");
    // The tab bar, the banner image and the form itself refuse, and so does a control on a page
    // not shown.
    EXPECT_FALSE(DropOn(Find<QTabWidget>("m_page")->tabBar(), {a}));
    EXPECT_FALSE(DropOn(Find("Image1"), {a}));
    EXPECT_FALSE(DropOn(&Form(), {a}));
    EXPECT_FALSE(DropOn(Find("Button6"), {a})) << "the merge page is hidden";
    EXPECT_TRUE(MergeListRows().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("m_inputEdit")->text().isEmpty());
}

TEST_F(Drops, LongAndUnusualNamesArriveWhole)
{
    // Three 100-character folder levels push the path past 300 bytes; the name mixes Chinese, a
    // space and a dash.
    fs::path folder = m_dir.Path();
    for (int i = 0; i < 3; ++i)
        folder /= std::string(100, static_cast<char>('a' + i));
    fs::create_directories(folder);
    const fs::path longName = folder / "长名字 -x.txt";
    WriteFile(longName, "x");
    ASSERT_GT(longName.string().size(), 300u);
    EXPECT_TRUE(DropOn(Find("m_inputEdit"), {longName}));
    EXPECT_EQ(Find<QLineEdit>("m_inputEdit")->text(), Q(longName));

    // A name that is not valid UTF-8 reaches the split byte for byte.
    const fs::path odd = File("gbk-\xC4\xE3.txt", "0123456789");
    // Sent without the text copy, so only the percent-encoded URL carries the name's raw bytes.
    EXPECT_TRUE(DropOn(Find("m_inputEdit"), {odd}, false));
    SetEditText("SpinEdit1", Q("5"));
    Click("Button1");
    // Ten bytes at a size of 5 give a second piece, whose name, built on the odd path, exists only
    // if the bytes came through whole.
    EXPECT_TRUE(fs::exists(odd.string() + "_2.txt"));
}

} // namespace
