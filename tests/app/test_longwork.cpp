// Long work through the real window: the progress dialog, 取消, closing, errors, and a window that keeps
// answering. The work is slowed down through the runner's step pause, so that it runs as long as a big file.

#include "windowfixture.h"

#include "platform/progress.h"
#include "split/piecename.h"
#include "textio/textsource.h"
#include "ui/longwork.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <map>

namespace
{
using namespace brasvel;
using namespace brasvel::test;
namespace fs = std::filesystem;

// What a progress dialog showed while it was up.
struct SeenDialog {
    QString title;
    QString label;
    QString button;
    int value = 0;
};

class LongWork : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // With a 200 ms delay, short work ends before any dialog would show, and the slowed work
        // in these tests outlasts it.
        ui::SetProgressDialogDelay(200);
        platform::Progress::SetPause(std::chrono::milliseconds(0));
        // A small text block size makes the 1 MiB input span many blocks.
        textio::SetTextBlockSize(4096);
        m_input = m_dir / "novel.txt";
        std::string text;
        // Repeats the line until the text reaches 1 << 20 = 1048576 bytes, so there are about ten
        // 100000-byte pieces.
        while (text.size() < (std::size_t{1} << 20))
            text += "\xD6\xD0\xCE\xC4 Brasvel chapter\r\n";
        WriteFile(m_input, text);
    }
    // The knobs SetUp and the tests change are global, so they are set back here before the next
    // test runs.
    void TearDown() override
    {
        ui::SetProgressDialogDelay(500);
        ui::SetWorkStepPause(0);
        platform::Progress::SetPause(std::chrono::milliseconds(50));
        textio::SetTextBlockSize(0);
        WindowTest::TearDown();
    }

    // Calls `action` with the progress dialog once it shows (every 10 ms it looks).
    void WhenDialogShows(std::function<void(QProgressDialog&)> action)
    {
        // Parented to the window, so the timer is deleted with it.
        auto* timer = new QTimer(&Form());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            auto* dialog = Form().findChild<QProgressDialog*>();
            // Keeps polling until a progress dialog exists and is shown.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopping first makes the action run once, even if it clicks Cancel or closes the
            // window.
            timer->stop();
            // The dialog's title, label, button and value are recorded before the action, which
            // may dismiss the dialog.
            m_seen.push_back({dialog->windowTitle(), dialog->labelText(),
                              dialog->findChild<QPushButton*>()->text(), dialog->value()});
            action(*dialog);
        });
        timer->start(10);
    }

    // Splits the input into 100 kB pieces with the split page's controls.
    void SplitBySize()
    {
        ShowPage("m_cut");
        ChooseInput(m_input);
        SetEditText("SpinEdit1", QStringLiteral("100000"));
        Click("Button1");
    }

    // Clears m_boxes as it returns them, so each call sees only the boxes shown since the one
    // before.
    std::vector<QString> BoxTexts()
    {
        std::vector<QString> texts;
        for (const ShownBox& box : m_boxes)
            texts.push_back(box.text);
        m_boxes.clear();
        return texts;
    }

    fs::path m_input;
    std::vector<SeenDialog> m_seen;
};

TEST_F(LongWork, TheDialogShowsForLongWorkOnly)
{
    const fs::path big = m_input;
    m_input = m_dir / "small.txt";
    // 300000 bytes with no step pause finish inside the 200 ms delay.
    WriteFile(m_input, std::string(300000, 'x'));
    WhenDialogShows([](QProgressDialog&) {});
    SplitBySize();
    EXPECT_TRUE(m_seen.empty()) << "work shorter than the delay shows no dialog";
    EXPECT_EQ(BoxTexts(), std::vector{Q("切割完毕！！收工！！！")});

    m_input = big;
    // A 30 ms pause per step stretches the 1 MiB split past the delay.
    ui::SetWorkStepPause(30);
    SplitBySize();
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].title, Q("Brasvel V2.0"));
    EXPECT_EQ(m_seen[0].label, Q("正在切割 novel.txt …"));
    EXPECT_EQ(m_seen[0].button, Q("取消"));
    EXPECT_EQ(BoxTexts(), std::vector{Q("切割完毕！！收工！！！")});
    EXPECT_FALSE(Form().findChild<QProgressDialog*>()) << "the dialog is gone after the work";
}

TEST_F(LongWork, CancelLeavesTheFolderAsItWasAndTheWindowUsable)
{
    // An existing piece 1 makes the second split below ask first whether to replace it.
    WriteFile(split::PieceFileName(m_input.native(), 1), "old piece");
    const auto before = Contents(m_dir.Path());
    ui::SetWorkStepPause(50);
    WhenDialogShows([this](QProgressDialog& dialog) {
        // Input to the window is ignored while the work runs.
        QTest::mouseClick(Find<QRadioButton>("RadioButton2"), Qt::LeftButton);
        QTest::keyClick(Find("SpinEdit1"), Qt::Key_5);
        // Cancel is pressed 100 ms after the dialog shows, while the slowed split is still
        // running.
        QTimer::singleShot(100, &dialog, [&dialog] { dialog.findChild<QPushButton*>()->click(); });
    });
    QElapsedTimer clock;
    clock.start();
    SplitBySize();
    EXPECT_LT(clock.elapsed(), 3000) << "取消 stops the work at once";
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_TRUE(BoxTexts().empty()) << "a cancel shows no box";
    EXPECT_EQ(Contents(m_dir.Path()), before);
    EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(Find<QAbstractSpinBox>("SpinEdit1")->text(), Q("100000"));

    ui::SetWorkStepPause(0);
    // Queued for the replace question, which is the first box expected from this run.
    AnswerQuestion(ui::IDYES);
    SplitBySize();
    EXPECT_EQ(BoxTexts(), (std::vector{Q("“novel.txt”之前切出的文件中有 1 个将被替换。\n是否继续？"),
                                       Q("切割完毕！！收工！！！")}));
    // Piece 1 is now a full 100000-byte piece in place of "old piece".
    EXPECT_EQ(ReadFile(split::PieceFileName(m_input.native(), 1)).size(), 100000u);
}

TEST_F(LongWork, ClosingDuringTheWorkCancelsThenCloses)
{
    const auto before = Contents(m_dir.Path());
    ui::SetWorkStepPause(50);
    WhenDialogShows([this](QProgressDialog&) { Form().close(); });
    SplitBySize();
    // Lets the queued close finish after the work has stopped.
    QApplication::processEvents();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Contents(m_dir.Path()), before);
}

TEST_F(LongWork, AFailingPieceShowsTheErrorBoxAndLeavesNothing)
{
    const fs::path blocked = split::PieceFileName(m_input.native(), 3);
    // A directory with piece 3's name makes creating that piece fail after pieces 1 and 2 are
    // written; the folder must still match the snapshot, so those pieces are gone too.
    fs::create_directory(blocked);
    const auto before = Contents(m_dir.Path());
    ui::SetWorkStepPause(50);
    WhenDialogShows([](QProgressDialog&) {});
    SplitBySize();
    EXPECT_EQ(BoxTexts(), std::vector{Q("Cannot create file \"" + blocked.string() + "\". Is a directory.")});
    EXPECT_EQ(Contents(m_dir.Path()), before);
    EXPECT_FALSE(Form().findChild<QProgressDialog*>());
}

TEST_F(LongWork, ACancelledLoadLeavesTheReplacePageAsItWas)
{
    const fs::path small = m_dir / "small.txt";
    WriteFile(small, "old text");
    OpenInReplacePage(small);

    ui::SetWorkStepPause(50);
    WhenDialogShows([](QProgressDialog& dialog) { dialog.findChild<QPushButton*>()->click(); });
    // The file dialog's answer is queued before the browse click opens it.
    AnswerFileDialog(QStringList{Q(m_input)});
    Click("m_repBro");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].label, Q("正在读取 novel.txt …"));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(small));
    EXPECT_EQ(Find<TRichEdit>("m_repRich")->Text(), "old text");
}

// A text of several slices goes into the box whole, line breaks and characters across slices included.
TEST_F(LongWork, ABigTextGoesIntoTheBoxWhole)
{
    std::string text;
    for (int line = 0; text.size() < (std::size_t{3} << 20) + 7; ++line)
        text += "\xD6\xD0" + std::to_string(line) + (line % 3 ? "\r\n" : "\xCE\xC4\r\n");
    WriteFile(m_input, text);
    OpenInReplacePage(m_input);
    // Compared with == inside EXPECT_TRUE, so a failure does not print megabytes of text.
    EXPECT_TRUE(Find<TRichEdit>("m_repRich")->Text() == text);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(LongWork, TheWindowsTimersKeepFiringWhileABigSplitRuns)
{
    textio::SetTextBlockSize(0);
    std::string text;
    const std::string line = "\xD6\xD0\xCE\xC4 Brasvel chapter\r\n";
    // At least 64 << 20 = 67108864 bytes; with 10000000-byte pieces that makes 7 pieces.
    while (text.size() < (std::size_t{64} << 20))
        text += line;
    WriteFile(m_input, text);
    ui::SetWorkStepPause(20);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    // Records the longest time between ticks; a gap under 100 ms means the event loop ran all
    // through the split.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    ticker.start(10);
    ShowPage("m_cut");
    ChooseInput(m_input);
    SetEditText("SpinEdit1", QStringLiteral("10000000"));
    // Restarted just before the click, with last at 0, so the first gap is measured from the start
    // of the split.
    clock.restart();
    Click("Button1");
    ticker.stop();
    EXPECT_GT(clock.elapsed(), 300) << "the split ran long enough to tell";
    EXPECT_LT(longestGap, 100);
    EXPECT_EQ(BoxTexts(), std::vector{Q("切割完毕！！收工！！！")});
}

} // namespace
