#pragma once
// Brasvel's one window. It is thin: the handlers read the controls, check them, call the operations of
// brasvel_core and turn their outcomes into notices:
//   split/    the three split modes and the piece file names     (split page)
//   merge/    the gathering of marked spans and the plain merge   (merge page)
//   replace/  the replacement of every occurrence                 (replace page)
//   textio/   Text from and to files; platform/ the code page, file services and progress of long work
//   ui/       the adapters, dialogs, message boxes, the one error guard and the long-work runner (every
//             operation runs off the window's thread, with a progress dialog and 取消)

#include "ui_Unit1.h"

#include "merge/gatheredtext.h"
#include "platform/progress.h"
#include "split/cut.h"
#include "ui/tfiledialog.h"
#include "ui/tskindata.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplicationEvents;

class TForm1 : public QWidget, private Ui_TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Where FormCreate puts the window's top-left corner, for a display and an outer window size.
    static QPoint FormPlacement(QSize display, QSize outer);

    // Every change of the merge list goes through these two.
    void AddMergeFile(const std::string& path);
    void ClearMergeFiles();
    void OpenReplaceFile(const std::string& path);

public slots:
    void m_inputBroClick();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void Button1Click();

    void Button2Click();
    void Button3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void Button6Click();

    void m_repBroClick();
    void m_repButClick();

    void Image1Click();
    void Image1MouseMove();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormMouseMove();
    void ApplicationEvents1Message(QObject* receiver, QEvent* event, bool& handled);
    void ApplyLayoutFonts();
    void SetOuterWidth(int outerWidth);

    void SetCutMode(int mode);
    // Runs a split of the file in m_inputEdit as long work.
    brasvel::split::CutOutcome
    RunSplit(const std::function<brasvel::split::CutOutcome(const std::string& path,
                                                            brasvel::platform::ProgressSink& progress)>& cut);
    void CutBySize(std::int64_t pieceSize);
    void CutIntoParts(std::int64_t parts);
    void CutByString();

    void MergeByMarkers();
    void MergePlain();

    void Notice(const QString& text, const QString& title);

    int m_cutMode = 1;
    std::int64_t m_fileSize = 0;
    std::vector<std::string> m_fileList;
    brasvel::merge::GatheredText m_mergeText;
    bool m_bannerFlag = false;
    int m_outerWidth = 0;

    TSkinData SkinData1;
    // Owned here, not by Qt: it must stop routing events before the window is half destroyed.
    std::unique_ptr<TApplicationEvents> ApplicationEvents1;
    brasvel::ui::TFileDialog OpenDialog1;
    brasvel::ui::TFileDialog OpenDialog2;
    brasvel::ui::TFileDialog SaveDialog1;
};
