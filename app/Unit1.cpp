/*
 * Runs the behaviour of the split, merge and replace pages and of the banner, reaching the
 * controls only through m_window. Each button handler runs inside Guarded, so an escaping
 * exception becomes the error box titled with the caption saved in FormCreate, while
 * OperationCancelled ends the handler silently. Slow steps go through RunLongWork, which wraps the
 * window's progress in a LossQuestion so lost characters are asked about. Shared state ties
 * handlers together: the radio buttons set m_cutMode for Button1Click, Button1Click stores
 * m_fileSize for the size and parts cuts, and m_fileList and m_mergeText carry the merge page.
 */
#include "app/Unit1.h"

#include "app/errorguard.h"
#include "app/lossquestion.h"
#include "app/splitquestions.h"
#include "merge/filenamepart.h"
#include "merge/gather.h"
#include "merge/plainmerge.h"
#include "platform/pathtext.h"
#include "replace/replace.h"
#include "split/piececount.h"
#include "textio/textfile.h"

#include <filesystem>

using namespace brasvel;
using app::Control;
using platform::PathFromText;

namespace
{

// The address Image1Click opens with the system's default handler.
constexpr std::string_view kHomePage = "https://brasvel.example/?t=Brasvel2.0";

// Titles of the notices and questions, one per page; kTooSmallTitle titles only the notice for a
// TooSmall split outcome.
constexpr std::string_view kSplitTitle = "Brasvel";
constexpr std::string_view kTooSmallTitle = "切割器";
constexpr std::string_view kMergeTitle = "合并器";
constexpr std::string_view kReplaceTitle = "字符替换";

// The hint of each split mode, by mode.
constexpr std::string_view CutModeHints[] = {
    {},
    "照指定的字节数来切割，优点是可切割其他格式的文件，缺点是切割包含中文的文件时，大小会有所偏差"
    "（切掉半个汉字可不是好主意）。。。",
    "按照您输入的等份来切割，切蛋糕不错的选择，当然披萨等也行，其它格式的更不在话下。"
    "你也不希望切掉半个汉字吧，碰到这种情况会有些许偏差。。。",
    "按照文件里面出现的字串进行切割，比如文件里包含有3个“hello”，那么文件将切成3份，"
    "每份大小由字串所在的位置决定!不适合其它格式的文件。。。",
};

// Shown in RichEdit1 by RadioButton4Click; kPlainHint is shown by RadioButton5Click.
constexpr std::string_view kMarkerHint =
    "取文件里的S与E之间的字串合并.文件1\"qqS123E\",文件2\"mmSabcE\",合并后:\"S123ESabcE\"";
constexpr std::string_view kPlainHint = "只是简单将文件相接起来,文件1\"abc\",文件2\"123\",合并后:\"abc123\"";

// "正在<doing> <file name> …": the label of long work.
std::string WorkLabel(std::string_view doing, std::string_view fileName = {})
{
    std::string label = "正在" + std::string(doing);
    // With no file name no space is added, so WorkLabel("合并") gives "正在合并 …" and WorkLabel("切割",
    // "a.txt") gives "正在切割 a.txt …".
    if (!fileName.empty())
        label += ' ' + std::string(fileName);
    return label + " …";
}

std::string FileNameOf(std::string_view path)
{
    // The name part of a path, used in work labels, merge list rows and split questions.
    return std::string(merge::FileNamePart(path));
}

std::vector<std::filesystem::path> PathsOf(const std::vector<std::string>& list)
{
    // Converts every path text in order; reserving first means the vector is not regrown while
    // filling.
    std::vector<std::filesystem::path> paths;
    paths.reserve(list.size());
    for (const std::string& path : list)
        paths.push_back(PathFromText(path));
    return paths;
}

} // namespace

// Only stores the window and the three dialog settings: OpenDialog1 picks one file for the split
// and replace pages, OpenDialog2 picks many for the merge list, and SaveDialog1 (own title, ".txt"
// added) names every output.
TForm1::TForm1(app::FormWindow& window)
    : m_window(window),
      OpenDialog1{app::FileDialogKind::Open,
                  "Text (*.txt)|*.txt|JS/CSS (*.js;*.css)|*.js;*.css|"
                  "HTML (*.html;*.htm;*.shtml;*.xml;)|*.html;*.htm;*.shtml;*.xml|All Files(*.*)|*.*",
                  {},
                  {}},
      OpenDialog2{app::FileDialogKind::OpenMany,
                  "Text (*.txt)|*.txt|JS/CSS (*.js;*.css)|*.js;*.css|"
                  "HTML (*.html;*.htm;*.shtml;*.xml)|*.html;*.htm;*.shtml;*.xml",
                  {},
                  {}},
      SaveDialog1{app::FileDialogKind::Save, "Text (*.txt)|*.txt|All Files(*.*)|*.*",
                  "已经完成合并。。保存起来吧！！！", ".txt"}
{
}

app::Point TForm1::FormPlacement(app::Size display, app::Size outer)
{
    // Integer division rounds toward zero, also for a display smaller than the window.
    const int dx = display.width - outer.width;
    const int dy = display.height - outer.height;
    // The window is centred and lifted 10 pixels: a 1920×1080 display and a 510×400 window give dx
    // 1410, dy 680, so the corner is at (705, 330).
    return {dx / 2, dy / 2 - 10};
}

void TForm1::FormCreate()
{
    // The placement uses the outer size as laid out, since SetOuterWidth(510) only runs
    // afterwards.
    m_window.MoveTo(FormPlacement(m_window.DisplaySize(), m_window.OuterSize()));
    m_window.SetOuterWidth(510);
    // The caption at creation becomes the error box title for every Guarded handler, so FormCreate
    // must run before any handler.
    m_applicationTitle = m_window.Caption();
    // Each page accepts drops; they arrive in ApplicationEvents1Message.
    for (const app::Page page : {app::Page::m_cut, app::Page::m_mer, app::Page::m_rep})
        m_window.AcceptDrops(page);
    m_fileList.clear();
}

void TForm1::FormClose()
{
    m_fileList = {};
}

void TForm1::FormMouseMove()
{
    // m_bannerFlag is only ever set to true here, so the banner shows the hand cursor only after
    // the mouse has once crossed the window's background.
    m_bannerFlag = true;
}

void TForm1::Image1MouseMove()
{
    if (m_bannerFlag)
        m_window.ShowHandCursor(Control::Image1);
}

void TForm1::Image1Click()
{
    m_window.OpenLink(kHomePage);
}

void TForm1::Guarded(const std::function<void()>& handler)
{
    app::Guarded(m_window, m_applicationTitle, handler);
}

void TForm1::RunLongWork(const std::string& label, std::string_view title, const app::Work& work)
{
    // One LossQuestion per run, so a file read twice in the same work is asked about once. The
    // lambda captures by reference, relying on the window's RunLongWork returning only once the
    // work has ended.
    m_window.RunLongWork(label, [&](platform::ProgressSink& progress) {
        app::LossQuestion asking(m_window, progress, title);
        work(asking);
    });
}

void TForm1::Notice(std::string_view text, std::string_view title)
{
    m_window.ShowMessageBox(text, title, app::BoxKind::Notice);
}

// ---- Split page

void TForm1::SetCutMode(int mode)
{
    // All three inputs are disabled before the one for the mode is enabled, so exactly one stays
    // usable. The mode must be 1 to 3: inputs is indexed by mode − 1, CutModeHints by mode
    // directly, its empty entry 0 unused.
    m_window.SetEnabled(Control::SpinEdit1, false);
    m_window.SetEnabled(Control::SpinEdit2, false);
    m_window.SetEnabled(Control::m_hello, false);
    constexpr Control inputs[] = {Control::SpinEdit1, Control::SpinEdit2, Control::m_hello};
    m_window.SetEnabled(inputs[mode - 1], true);
    m_window.Focus(inputs[mode - 1], true);
    m_cutMode = mode;
    m_window.SetCaption(Control::m_desc, CutModeHints[mode]);
}

void TForm1::RadioButton1Click()
{
    SetCutMode(1);
}
void TForm1::RadioButton2Click()
{
    SetCutMode(2);
}
void TForm1::RadioButton3Click()
{
    SetCutMode(3);
}

void TForm1::m_inputBroClick()
{
    // A cancelled dialog returns no path and leaves the edit unchanged.
    if (const auto chosen = m_window.Execute(OpenDialog1); !chosen.empty())
        m_window.SetPathText(Control::m_inputEdit, chosen.front());
}

void TForm1::Button1Click()
{
    Guarded([this] {
        const std::string path = m_window.PathText(Control::m_inputEdit);
        // An empty input edit ends the click without a notice.
        if (path.empty())
            return;
        // The size is read before the mode is chosen and kept in m_fileSize for CutBySize,
        // CutIntoParts and their piece counts; a failure to read it throws to the error box.
        m_fileSize = textio::FileSizeOf(PathFromText(path));
        switch (m_cutMode) {
        case 1:
            // Value gives 0 for text that is not an integer, so a zero, negative or unreadable
            // piece size or part count ends the click without a notice.
            if (const std::int64_t pieceSize = m_window.Value(Control::SpinEdit1); pieceSize > 0)
                CutBySize(pieceSize);
            break;
        case 2:
            if (const std::int64_t parts = m_window.Value(Control::SpinEdit2); parts > 0)
                CutIntoParts(parts);
            break;
        case 3:
            CutByString();
            break;
        }
    });
}

split::CutOutcome TForm1::RunSplit(const Cut& cut, const CountBeforeCutting& countBeforeCutting)
{
    const std::string path = m_window.PathText(Control::m_inputEdit);
    app::SplitQuestions questions(m_window, kSplitTitle, path, FileNameOf(path));
    // Without a counter, as for CutByString, nullopt is passed and the many-pieces question waits
    // until the cut reaches BeforeCommit. 否 throws OperationCancelled, which Guarded keeps silent.
    if (!questions.BeforeCutting(countBeforeCutting ? countBeforeCutting(path) : std::nullopt))
        throw platform::OperationCancelled();
    // The options carry a callback bound to questions, which lives only until RunSplit returns, so
    // the cut must call it inside this long work.
    const split::CutOptions options = questions.Options();
    split::CutOutcome outcome{};
    RunLongWork(WorkLabel("切割", FileNameOf(path)), kSplitTitle,
                [&](platform::ProgressSink& progress) { outcome = cut(path, progress, options); });
    return outcome;
}

void TForm1::CutBySize(std::int64_t pieceSize)
{
    const auto outcome = RunSplit(
        [&](const std::string& path, platform::ProgressSink& progress, const split::CutOptions& options) {
            return split::CutBySize(path, m_fileSize, pieceSize, &progress, options);
        },
        [&](const std::string& path) { return split::PiecesBySize(path, m_fileSize, pieceSize); });
    // TooSmall gets its own notice; every other outcome is reported as a finished cut.
    if (outcome == split::CutOutcome::TooSmall)
        Notice("文件大小小于或等于分割数", kTooSmallTitle);
    else
        Notice("切割完毕！！收工！！！", kSplitTitle);
}

void TForm1::CutIntoParts(std::int64_t parts)
{
    const auto outcome = RunSplit(
        [&](const std::string& path, platform::ProgressSink& progress, const split::CutOptions& options) {
            return split::CutIntoParts(path, m_fileSize, parts, &progress, options);
        },
        [&](const std::string& path) { return split::PiecesIntoParts(path, m_fileSize, parts); });
    if (outcome == split::CutOutcome::TooSmall)
        Notice("文件大小小于或等于分割数", kTooSmallTitle);
    else
        Notice("切割完毕！！收工！！！", kSplitTitle);
}

void TForm1::CutByString()
{
    // The marker is read before the work starts, and only this mode can report MarkerNotFound.
    const textio::Text marker = m_window.Text(Control::m_hello);
    const auto outcome = RunSplit(
        [&](const std::string& path, platform::ProgressSink& progress, const split::CutOptions& options) {
            return split::CutByString(path, marker, &progress, options);
        });
    if (outcome == split::CutOutcome::MarkerNotFound)
        Notice("该文件没有相关字符，对此我们无从下手。。。", kSplitTitle);
    else
        Notice("切割完毕，按照文件出现指定字符切割。。。", kSplitTitle);
}

// ---- Merge page

void TForm1::AddMergeFile(const std::string& path)
{
    // The path and its row are appended together, keeping m_fileList in the same order as the list
    // rows.
    m_fileList.push_back(path);
    m_window.AddListRow(FileNameOf(path), path);
}

void TForm1::ClearMergeFiles()
{
    m_fileList.clear();
    m_window.ClearList();
}

void TForm1::Button2Click()
{
    // A cancelled dialog returns nothing, so nothing is added.
    for (const std::string& file : m_window.Execute(OpenDialog2))
        AddMergeFile(file);
}

void TForm1::Button3Click()
{
    ClearMergeFiles();
}

void TForm1::RadioButton4Click()
{
    m_window.SetCaption(Control::RichEdit1, kMarkerHint);
}

void TForm1::RadioButton5Click()
{
    m_window.SetCaption(Control::RichEdit1, kPlainHint);
}

void TForm1::Button6Click()
{
    Guarded([this] {
        // Checks in order: a non-empty list, then a merge mode; marker mode also needs both S and
        // E, and focuses the first empty one.
        if (m_fileList.empty()) {
            Notice("请加入待合并文件", kMergeTitle);
        } else if (m_window.Checked(Control::RadioButton4)) {
            if (m_window.Text(Control::m_sta).empty()) {
                Notice("请填入 S 开始字符串。。。。", kMergeTitle);
                m_window.Focus(Control::m_sta, false);
            } else if (m_window.Text(Control::m_end).empty()) {
                Notice("请填入 E 结束字符串。。。。", kMergeTitle);
                m_window.Focus(Control::m_end, false);
            } else {
                MergeByMarkers();
            }
        } else if (m_window.Checked(Control::RadioButton5)) {
            MergePlain();
        } else {
            Notice("请选择合并方式。。。", kMergeTitle);
        }
    });
}

void TForm1::MergeByMarkers()
{
    // Cleared first so that, after gathering, Empty() means this run found no span.
    m_mergeText.Clear();
    const auto files = PathsOf(m_fileList);
    const textio::Text start = m_window.Text(Control::m_sta);
    const textio::Text end = m_window.Text(Control::m_end);
    // Spans are gathered before the save dialog, so a run that finds none never asks for an output
    // file.
    RunLongWork(WorkLabel("合并"), kMergeTitle, [&](platform::ProgressSink& progress) {
        merge::GatherSpansFromFiles(files, start, end, m_mergeText, &progress);
    });
    if (m_mergeText.Empty()) {
        Notice("很抱歉！我们没有找到你给出的开始字串和结束字串。。。", kMergeTitle);
        return;
    }
    const auto chosen = m_window.Execute(SaveDialog1);
    if (chosen.empty())
        return;
    const std::string& output = chosen.front();
    RunLongWork(WorkLabel("保存", FileNameOf(output)), kMergeTitle,
                [&](platform::ProgressSink& progress) { m_mergeText.Save(PathFromText(output), &progress); });
    Notice("OK!!完工！！！", kMergeTitle);
}

void TForm1::MergePlain()
{
    // The plain merge writes straight to its output, so the file is chosen before any work and a
    // cancel does nothing.
    const auto chosen = m_window.Execute(SaveDialog1);
    if (chosen.empty())
        return;
    const auto files = PathsOf(m_fileList);
    const std::filesystem::path output = PathFromText(chosen.front());
    RunLongWork(WorkLabel("合并"), kMergeTitle,
                [&](platform::ProgressSink& progress) { merge::MergePlain(files, output, &progress); });
    Notice("OK!!完工！！！", kMergeTitle);
}

// ---- Replace page

void TForm1::m_repBroClick()
{
    Guarded([this] {
        if (const auto chosen = m_window.Execute(OpenDialog1); !chosen.empty())
            OpenReplaceFile(chosen.front());
    });
}

void TForm1::OpenReplaceFile(const std::string& path)
{
    // The edit shows the new path during the load; only a cancel restores the previous path, and
    // rethrowing keeps Guarded silent. Other errors leave the new path shown.
    const std::string before = m_window.PathText(Control::m_repEdit);
    m_window.SetPathText(Control::m_repEdit, path);
    const std::string label = WorkLabel("读取", FileNameOf(path));
    try {
        textio::Text text;
        RunLongWork(label, kReplaceTitle, [&](platform::ProgressSink& progress) {
            text = textio::LoadText(PathFromText(path), &progress);
        });
        // The same label names the filling of the box, which can itself be cancelled and leaves
        // the box as it was.
        m_window.SetBoxText(Control::m_repRich, text, label);
    } catch (const platform::OperationCancelled&) {
        // A cancelled load, or 否 to losing characters, leaves the page as it was.
        m_window.SetPathText(Control::m_repEdit, before);
        throw;
    }
}

void TForm1::m_repButClick()
{
    Guarded([this] {
        // Without an opened file the click does nothing.
        if (m_window.PathText(Control::m_repEdit).empty())
            return;
        const textio::Text oldString = m_window.Text(Control::m_repEdit1);
        if (oldString.empty()) {
            Notice("请输入需要替换的字符串！！不然我怎么工作？？？", kReplaceTitle);
            m_window.Focus(Control::m_repEdit1, false);
            return;
        }
        // The replacement works on the box's current text, so edits made in the box and earlier
        // replacements are included, not the file on disk.
        const textio::Text text = m_window.BoxText(Control::m_repRich);
        const textio::Text newString = m_window.Text(Control::m_repEdit2);
        const std::string label = WorkLabel("替换");
        textio::Text replaced;
        RunLongWork(label, kReplaceTitle, [&](platform::ProgressSink& progress) {
            replaced = replace::ReplaceOccurrences(text, oldString, newString, &progress);
        });
        m_window.SetBoxText(Control::m_repRich, replaced, label);
        // Any answer but Yes keeps the replaced text in the box without saving.
        if (m_window.ShowMessageBox("替换完毕，是否需要保存？？？", kReplaceTitle, app::BoxKind::Question) !=
            app::Answer::Yes)
            return;
        const auto chosen = m_window.Execute(SaveDialog1);
        if (chosen.empty())
            return;
        const std::string& output = chosen.front();
        // The box is read again so the saved text is what the box holds after SetBoxText.
        const textio::Text saved = m_window.BoxText(Control::m_repRich);
        RunLongWork(WorkLabel("保存", FileNameOf(output)), kReplaceTitle,
                    [&](platform::ProgressSink& progress) {
                        textio::SaveText(PathFromText(output), saved, &progress);
                    });
    });
}

// ---- Dropped files

void TForm1::ApplicationEvents1Message(app::Page page, const std::vector<std::string>& names)
{
    // An empty drop changes nothing.
    if (names.empty())
        return;
    switch (page) {
    case app::Page::m_cut:
        // The split page takes only the first dropped name; the merge page adds each name in drop
        // order.
        m_window.SetPathText(Control::m_inputEdit, names.front());
        break;
    case app::Page::m_mer:
        for (const std::string& name : names)
            AddMergeFile(name);
        break;
    case app::Page::m_rep:
        // Loading can fail or be cancelled, so the replace page's drop is guarded as a button
        // click is.
        Guarded([&] { OpenReplaceFile(names.front()); });
        break;
    }
}
