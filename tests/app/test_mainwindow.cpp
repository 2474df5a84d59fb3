/*
 * Checks the main window through its widgets: how every page starts, the banner link, and the
 * banner's cursor. Each test uses the WindowTest fixture to find controls by object name, then
 * reads their state or drives them with QTest and synthetic events. UrlCatcher is put in as the
 * https handler, so a link the banner opens is recorded instead of going to a browser. It is
 * declared in this file, so its moc output is included at the end.
 */
#include "windowfixture.h"

#include "ui/trichedit.h"
#include "ui/tspinedit.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace
{
using namespace brasvel::test;

TEST_F(WindowTest, StartState)
{
    EXPECT_EQ(Form().objectName(), Q("Form1"));
    EXPECT_EQ(Form().windowTitle(), Q("Brasvel V2.0"));
    // Equal minimum and maximum sizes keep the window at one size.
    EXPECT_EQ(Form().minimumSize(), Form().maximumSize()) << "the window cannot be resized";
    EXPECT_FALSE(Form().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Form().frameGeometry().width(), 510);

    auto* pages = Find<QTabWidget>("m_page");
    EXPECT_EQ(pages->currentWidget(), Find("m_cut"));
    EXPECT_EQ(pages->tabText(0), Q("切割 "));
    EXPECT_EQ(pages->tabText(1), Q("合并"));
    EXPECT_EQ(pages->tabText(2), Q("替换字符串"));

    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButton5")->isChecked());

    EXPECT_TRUE(Find("SpinEdit1")->isEnabled());
    // Only the size spin box is enabled, which fits RadioButton1 being checked at start.
    EXPECT_FALSE(Find("SpinEdit2")->isEnabled());
    EXPECT_FALSE(Find("m_hello")->isEnabled());
    EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->text(), Q("0"));
    EXPECT_EQ(Find<TSpinEdit>("SpinEdit2")->text(), Q("0"));

    const struct {
        const char* name;
        const char* text;
    } edits[] = {{"m_inputEdit", ""}, {"m_hello", "hello"}, {"m_sta", "Sta"},  {"m_end", "End"},
                 {"m_repEdit", ""},   {"m_repEdit1", ""},   {"m_repEdit2", ""}};
    for (const auto& e : edits)
        EXPECT_EQ(Find<QLineEdit>(e.name)->text(), Q(e.text)) << e.name;
    EXPECT_TRUE(Find<QLineEdit>("m_inputEdit")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>("m_repEdit")->isReadOnly());

    EXPECT_EQ(Find<TRichEdit>("m_desc")->toPlainText(),
              Q("照指定的字节数来切割，优点是可切割\n其他格式的文件，缺点是切割包含中文\n"
                "的文件时，大小会有所偏差（切掉半个\n汉字可不是好主意）。。。"));
    EXPECT_EQ(
        Find<TRichEdit>("RichEdit1")->toPlainText(),
        Q("取文件里的S与E之间的字\n串合并.文件1\"qqS123E\",\n文件2\"mmSabcE\",合并\n后:\"S123ESabcE\""));
    EXPECT_TRUE(Find<TRichEdit>("m_desc")->isReadOnly());
    EXPECT_TRUE(Find<TRichEdit>("RichEdit1")->isReadOnly());
    EXPECT_FALSE(Find<TRichEdit>("m_repRich")->isReadOnly());
    EXPECT_TRUE(Find<TRichEdit>("m_repRich")->toPlainText().isEmpty());
    EXPECT_EQ(Find<QTableWidget>("ListView1")->rowCount(), 0);

    // Edits carry the caption of their label, so that assistive tools find them.
    EXPECT_EQ(Find("m_inputEdit")->accessibleName(), Q("待切文件："));
    EXPECT_EQ(Find("m_repEdit1")->accessibleName(), Q("要替换的字串"));
}

// QDesktopServices calls the handler's slot by name, so Open must be a slot of a Q_OBJECT class.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(WindowTest, BannerOpensTheHomePageOnEveryClick)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(Q("https"), &catcher, "Open");
    QTest::mouseClick(Find("Image1"), Qt::LeftButton);
    QTest::mouseClick(Find("Image1"), Qt::LeftButton);
    // Unset before the asserts, so an early return cannot leave the handler pointing at the
    // catcher after it is destroyed.
    QDesktopServices::unsetUrlHandler(Q("https"));
    ASSERT_EQ(catcher.opened.size(), 2);
    // Both clicks are counted; the first URL must have path "/" and the query t=Brasvel2.0.
    EXPECT_EQ(catcher.opened.front().path(), Q("/"));
    EXPECT_EQ(catcher.opened.front().query(), Q("t=Brasvel2.0"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(WindowTest, BannerPointsOnlyAfterAMoveOverTheBackground)
{
    QWidget* banner = Find("Image1");
    // Sends a mouse move with no button pressed straight to the target widget, at a point in its
    // own coordinates.
    auto move = [](QWidget* target, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    move(banner, {10, 10});
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    // Over a control of the page: not the background.
    move(&Form(), Find("m_page")->geometry().center());
    move(banner, {10, 10});
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    // The strip between the pages and the banner is background.
    move(&Form(), {444, 80});
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    move(banner, {10, 10});
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace

#include "test_mainwindow.moc"
