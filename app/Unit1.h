#pragma once
// Brasvel's one window, as behaviour: the handlers read the controls, check them, call the operations of
// brasvel_core and turn their outcomes into notices, all through FormWindow, so that the Qt window (ui/)
// and the Win32 window show the same behaviour:
//   split/    the three split modes and the piece file names     (split page)
//   merge/    the gathering of marked spans and the plain merge   (merge page)
//   replace/  the replacement of every occurrence                 (replace page)
//   textio/   Text from and to files; platform/ the code page, file services and progress of long work
//   app/      this class, the window it talks to, the error guard, the question before lost characters and
//             the questions before a split writes

#include "app/formwindow.h"
#include "merge/gatheredtext.h"
#include "platform/progress.h"
#include "split/cut.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TForm1
{
public:
    // The window calls FormCreate once its controls are laid out.
    explicit TForm1(brasvel::app::FormWindow& window);

    // Where FormCreate puts the window's top-left corner, for a display and an outer window size.
    static brasvel::app::Point FormPlacement(brasvel::app::Size display, brasvel::app::Size outer);

    void FormCreate();
    void FormClose();
    // A mouse move over the window's background, not over a control or the banner.
    void FormMouseMove();
    // Files dropped on a page, in the order of the drop.
    void ApplicationEvents1Message(brasvel::app::Page page, const std::vector<std::string>& names);

    // Every change of the merge list goes through these two.
    void AddMergeFile(const std::string& path);
    void ClearMergeFiles();
    void OpenReplaceFile(const std::string& path);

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

    const std::vector<std::string>& FileList() const { return m_fileList; }

private:
    using Cut = std::function<brasvel::split::CutOutcome(const std::string& path,
                                                         brasvel::platform::ProgressSink& progress,
                                                         const brasvel::split::CutOptions& options)>;
    // How many pieces a split of `path` will make, where that is known before it cuts.
    using CountBeforeCutting = std::function<std::optional<std::int64_t>(const std::string& path)>;

    // Runs a handler; an error that leaves it goes to the error box.
    void Guarded(const std::function<void()>& handler);
    // Runs work through the window; characters the work would lose are asked about under `title`.
    void RunLongWork(const std::string& label, std::string_view title, const brasvel::app::Work& work);
    void Notice(std::string_view text, std::string_view title);

    void SetCutMode(int mode);
    // Runs a split of the file in m_inputEdit as long work, asking first about many pieces and earlier
    // pieces replaced; 否 ends it as a cancel does (OperationCancelled).
    brasvel::split::CutOutcome RunSplit(const Cut& cut, const CountBeforeCutting& countBeforeCutting = {});
    void CutBySize(std::int64_t pieceSize);
    void CutIntoParts(std::int64_t parts);
    void CutByString();

    void MergeByMarkers();
    void MergePlain();

    brasvel::app::FormWindow& m_window;
    std::string m_applicationTitle; // the error box's title

    int m_cutMode = 1;
    std::int64_t m_fileSize = 0;
    std::vector<std::string> m_fileList;
    brasvel::merge::GatheredText m_mergeText;
    bool m_bannerFlag = false;

    const brasvel::app::FileDialogSettings OpenDialog1;
    const brasvel::app::FileDialogSettings OpenDialog2;
    const brasvel::app::FileDialogSettings SaveDialog1;
};
