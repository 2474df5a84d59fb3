#include "app/Unit1.h"

#include "merge/filenamepart.h"
#include "merge/gather.h"
#include "merge/plainmerge.h"
#include "replace/replace.h"
#include "split/cut.h"
#include "textio/textfile.h"
#include "ui/conversions.h"
#include "ui/errorguard.h"
#include "ui/keyboard.h"
#include "ui/longwork.h"
#include "ui/messagebox.h"
#include "ui/shell.h"
#include "ui/tapplicationevents.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include <filesystem>
#include <limits>

using namespace brasvel;
using ui::FromNativePath;
using ui::Guarded;
using ui::PathText;
using ui::ToNativePath;
using ui::ToText;

namespace
{

const QString kCaption = QStringLiteral("Brasvel V2.0");
const QString kHomePage = QStringLiteral("https://brasvel.example/?t=Brasvel2.0");

const QString kOpenFilter = QStringLiteral("Text (*.txt)|*.txt|JS/CSS (*.js;*.css)|*.js;*.css|"
                                           "HTML (*.html;*.htm;*.shtml;*.xml;)|*.html;*.htm;*.shtml;*.xml|"
                                           "All Files(*.*)|*.*");
const QString kAddFilter = QStringLiteral("Text (*.txt)|*.txt|JS/CSS (*.js;*.css)|*.js;*.css|"
                                          "HTML (*.html;*.htm;*.shtml;*.xml)|*.html;*.htm;*.shtml;*.xml");
const QString kSaveFilter = QStringLiteral("Text (*.txt)|*.txt|All Files(*.*)|*.*");
const QString kSaveTitle = QStringLiteral("已经完成合并。。保存起来吧！！！");

// The hint of each split mode, by mode.
const QString CutModeHints[] = {
    {},
    QStringLiteral(
        "照指定的字节数来切割，优点是可切割其他格式的文件，缺点是切割包含中文的文件时，大小会有所偏差"
        "（切掉半个汉字可不是好主意）。。。"),
    QStringLiteral("按照您输入的等份来切割，切蛋糕不错的选择，当然披萨等也行，其它格式的更不在话下。"
                   "你也不希望切掉半个汉字吧，碰到这种情况会有些许偏差。。。"),
    QStringLiteral("按照文件里面出现的字串进行切割，比如文件里包含有3个“hello”，那么文件将切成3份，"
                   "每份大小由字串所在的位置决定!不适合其它格式的文件。。。"),
};

const QString kMarkerHint = QStringLiteral("取文件里的S与E之间的字串合并.文件1\"qqS123E\",文件2\"mmSabcE\","
                                           "合并后:\"S123ESabcE\"");
const QString kPlainHint =
    QStringLiteral("只是简单将文件相接起来,文件1\"abc\",文件2\"123\",合并后:\"abc123\"");

const QString kSplitTitle = QStringLiteral("Brasvel");
const QString kTooSmallTitle = QStringLiteral("切割器");
const QString kMergeTitle = QStringLiteral("合并器");
const QString kReplaceTitle = QStringLiteral("字符替换");

// "MS Sans Serif" where it exists; else a sans font with the Chinese glyphs.
const QStringList kFontFamilies = {QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};

// The file name part of a path, as a label shows it.
QString FileNameOf(const std::string& path)
{
    return FromNativePath(merge::FileNamePart(path));
}

std::vector<std::filesystem::path> PathsOf(const std::vector<std::string>& list)
{
    return {list.begin(), list.end()};
}

// The dropped names, byte for byte as the system spells them, in the order of the drop.
std::vector<std::string> DroppedNames(const QMimeData* data)
{
    std::vector<std::string> names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            names.push_back(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return names;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), SkinData1(QStringLiteral(":/brasvel/skin.qss")),
      OpenDialog1(ui::FileDialogKind::Open, kOpenFilter),
      OpenDialog2(ui::FileDialogKind::OpenMany, kAddFilter),
      SaveDialog1(ui::FileDialogKind::Save, kSaveFilter, kSaveTitle, QStringLiteral(".txt"))
{
    Q_INIT_RESOURCE(resources);
    setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    // A fixed single border with the system menu and the close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/brasvel/brasvel-48.png")));
    setMouseTracking(true);
    ApplyLayoutFonts();
    // Qt cuts what is typed or pasted into an edit at 32767 characters; paths and strings here have no limit.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setMaxLength(std::numeric_limits<int>::max());

    ListView1->horizontalHeader()->resizeSection(0, 0);
    ListView1->horizontalHeader()->resizeSection(1, 118);
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The names column fills the list; a long name is elided and its path is the row's tooltip.
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current cell is never the hidden first column, where its focus frame could not be seen.
    connect(ListView1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column == 0)
            ListView1->setCurrentCell(row, 1);
    });

    // Keys as on the users' platform: Tab leaves the text boxes, Enter presses the focused button.
    for (QPlainTextEdit* box : std::initializer_list<QPlainTextEdit*>{m_desc, RichEdit1, m_repRich})
        box->setTabChangesFocus(true);
    ui::PressButtonsOnEnter(this);

    ApplicationEvents1 = std::make_unique<TApplicationEvents>();
    connect(ApplicationEvents1.get(), &TApplicationEvents::Message, this, &TForm1::ApplicationEvents1Message);
    SkinData1.SetActive(true);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::ApplyLayoutFonts()
{
    QFont windowFont = font();
    windowFont.setFamilies(kFontFamilies);
    windowFont.setPixelSize(11);
    setFont(windowFont);
    for (QWidget* large : std::initializer_list<QWidget*>{m_desc, RichEdit1, m_repRich, m_hello, Button1}) {
        QFont f = large->font();
        f.setPixelSize(12);
        large->setFont(f);
    }
    // The text boxes hug their frame, so that each hint line fits its width.
    for (QPlainTextEdit* box : std::initializer_list<QPlainTextEdit*>{m_desc, RichEdit1, m_repRich})
        box->document()->setDocumentMargin(1);
}

QPoint TForm1::FormPlacement(QSize display, QSize outer)
{
    // Integer division rounds toward zero, also for a display smaller than the window.
    const int dx = display.width() - outer.width();
    const int dy = display.height() - outer.height();
    return {dx / 2, dy / 2 - 10};
}

void TForm1::FormCreate()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize display = screen ? screen->geometry().size() : QSize(1024, 768);
    move(FormPlacement(display, frameGeometry().size()));
    SetOuterWidth(510);
    ui::SetApplicationTitle(windowTitle());
    for (QWidget* page : {m_cut, m_mer, m_rep})
        page->setAcceptDrops(true);
    m_fileList.clear();
}

void TForm1::SetOuterWidth(int outerWidth)
{
    m_outerWidth = outerWidth;
    setFixedSize(outerWidth - (frameGeometry().width() - width()), height());
}

void TForm1::showEvent(QShowEvent* event)
{
    // The frame's width is known only once the window is on screen.
    if (frameGeometry().width() != m_outerWidth)
        SetOuterWidth(m_outerWidth);
    QWidget::showEvent(event);
}

void TForm1::FormClose()
{
    m_fileList = {};
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Work that runs stops first, leaving nothing behind; the window closes once it has.
    if (ui::CancelLongWorkThenClose()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    // Moves that reach the window from a control or the banner do not count, only the bare background.
    if (!childAt(event->position().toPoint()))
        FormMouseMove();
    QWidget::mouseMoveEvent(event);
}

void TForm1::FormMouseMove()
{
    m_bannerFlag = true;
}

void TForm1::Image1MouseMove()
{
    if (m_bannerFlag)
        Image1->setCursor(Qt::PointingHandCursor);
}

void TForm1::Image1Click()
{
    ui::OpenWithSystem(QUrl(kHomePage));
}

void TForm1::Notice(const QString& text, const QString& title)
{
    ui::MessageBox(this, text, title, ui::MB_OK | ui::MB_ICONWARNING);
}

// ---- Split page

void TForm1::SetCutMode(int mode)
{
    SpinEdit1->setEnabled(false);
    SpinEdit2->setEnabled(false);
    m_hello->setEnabled(false);
    QWidget* const inputs[] = {nullptr, SpinEdit1, SpinEdit2, m_hello};
    QWidget* input = inputs[mode];
    input->setEnabled(true);
    ui::FocusAndSelectAll(input);
    m_cutMode = mode;
    m_desc->setPlainText(CutModeHints[mode]);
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
    if (OpenDialog1.Execute(this))
        ui::SetPathText(m_inputEdit, ToNativePath(OpenDialog1.FileName()));
}

void TForm1::Button1Click()
{
    Guarded(this, [this] {
        const std::string path = PathText(m_inputEdit);
        if (path.empty())
            return;
        m_fileSize = textio::FileSizeOf(path);
        switch (m_cutMode) {
        case 1:
            if (const qint64 pieceSize = SpinEdit1->Value(); pieceSize > 0)
                CutBySize(pieceSize);
            break;
        case 2:
            if (const qint64 parts = SpinEdit2->Value(); parts > 0)
                CutIntoParts(parts);
            break;
        case 3:
            CutByString();
            break;
        }
    });
}

split::CutOutcome TForm1::RunSplit(
    const std::function<split::CutOutcome(const std::string& path, platform::ProgressSink& progress)>& cut)
{
    const std::string path = PathText(m_inputEdit);
    split::CutOutcome outcome{};
    ui::RunLongWork(
        this, ui::WorkLabel(QStringLiteral("切割"), FileNameOf(path)),
        [&](platform::ProgressSink& progress) { outcome = cut(path, progress); }, kSplitTitle);
    return outcome;
}

void TForm1::CutBySize(std::int64_t pieceSize)
{
    const auto outcome = RunSplit([&](const std::string& path, platform::ProgressSink& progress) {
        return split::CutBySize(path, m_fileSize, pieceSize, &progress);
    });
    if (outcome == split::CutOutcome::TooSmall)
        Notice(QStringLiteral("文件大小小于或等于分割数"), kTooSmallTitle);
    else
        Notice(QStringLiteral("切割完毕！！收工！！！"), kSplitTitle);
}

void TForm1::CutIntoParts(std::int64_t parts)
{
    const auto outcome = RunSplit([&](const std::string& path, platform::ProgressSink& progress) {
        return split::CutIntoParts(path, m_fileSize, parts, &progress);
    });
    if (outcome == split::CutOutcome::TooSmall)
        Notice(QStringLiteral("文件大小小于或等于分割数"), kTooSmallTitle);
    else
        Notice(QStringLiteral("切割完毕！！收工！！！"), kSplitTitle);
}

void TForm1::CutByString()
{
    const textio::Text marker = ToText(m_hello->text());
    const auto outcome = RunSplit([&](const std::string& path, platform::ProgressSink& progress) {
        return split::CutByString(path, marker, &progress);
    });
    if (outcome == split::CutOutcome::MarkerNotFound)
        Notice(QStringLiteral("该文件没有相关字符，对此我们无从下手。。。"), kSplitTitle);
    else
        Notice(QStringLiteral("切割完毕，按照文件出现指定字符切割。。。"), kSplitTitle);
}

// ---- Merge page

void TForm1::AddMergeFile(const std::string& path)
{
    m_fileList.push_back(path);
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    ListView1->setItem(row, 0, new QTableWidgetItem());
    auto* name = new QTableWidgetItem(FromNativePath(merge::FileNamePart(path)));
    name->setToolTip(FromNativePath(path));
    ListView1->setItem(row, 1, name);
}

void TForm1::ClearMergeFiles()
{
    m_fileList.clear();
    ListView1->setRowCount(0);
}

void TForm1::Button2Click()
{
    if (!OpenDialog2.Execute(this))
        return;
    for (const QString& file : OpenDialog2.Files())
        AddMergeFile(ToNativePath(file));
}

void TForm1::Button3Click()
{
    ClearMergeFiles();
}

void TForm1::RadioButton4Click()
{
    RichEdit1->setPlainText(kMarkerHint);
}

void TForm1::RadioButton5Click()
{
    RichEdit1->setPlainText(kPlainHint);
}

void TForm1::Button6Click()
{
    Guarded(this, [this] {
        if (m_fileList.empty()) {
            Notice(QStringLiteral("请加入待合并文件"), kMergeTitle);
        } else if (RadioButton4->isChecked()) {
            if (m_sta->text().isEmpty()) {
                Notice(QStringLiteral("请填入 S 开始字符串。。。。"), kMergeTitle);
                m_sta->setFocus();
            } else if (m_end->text().isEmpty()) {
                Notice(QStringLiteral("请填入 E 结束字符串。。。。"), kMergeTitle);
                m_end->setFocus();
            } else {
                MergeByMarkers();
            }
        } else if (RadioButton5->isChecked()) {
            MergePlain();
        } else {
            Notice(QStringLiteral("请选择合并方式。。。"), kMergeTitle);
        }
    });
}

void TForm1::MergeByMarkers()
{
    m_mergeText.Clear();
    const auto files = PathsOf(m_fileList);
    const textio::Text start = ToText(m_sta->text());
    const textio::Text end = ToText(m_end->text());
    ui::RunLongWork(
        this, ui::WorkLabel(QStringLiteral("合并")),
        [&](platform::ProgressSink& progress) {
            merge::GatherSpansFromFiles(files, start, end, m_mergeText, &progress);
        },
        kMergeTitle);
    if (m_mergeText.Empty()) {
        Notice(QStringLiteral("很抱歉！我们没有找到你给出的开始字串和结束字串。。。"), kMergeTitle);
        return;
    }
    if (!SaveDialog1.Execute(this))
        return;
    const std::string output = ToNativePath(SaveDialog1.FileName());
    ui::RunLongWork(this, ui::WorkLabel(QStringLiteral("保存"), FileNameOf(output)),
                    [&](platform::ProgressSink& progress) { m_mergeText.Save(output, &progress); });
    Notice(QStringLiteral("OK!!完工！！！"), kMergeTitle);
}

void TForm1::MergePlain()
{
    if (!SaveDialog1.Execute(this))
        return;
    const auto files = PathsOf(m_fileList);
    const std::string output = ToNativePath(SaveDialog1.FileName());
    ui::RunLongWork(this, ui::WorkLabel(QStringLiteral("合并")),
                    [&](platform::ProgressSink& progress) { merge::MergePlain(files, output, &progress); });
    Notice(QStringLiteral("OK!!完工！！！"), kMergeTitle);
}

// ---- Replace page

void TForm1::m_repBroClick()
{
    Guarded(this, [this] {
        if (OpenDialog1.Execute(this))
            OpenReplaceFile(ToNativePath(OpenDialog1.FileName()));
    });
}

void TForm1::OpenReplaceFile(const std::string& path)
{
    const QString before = m_repEdit->text();
    ui::SetPathText(m_repEdit, path);
    const QString label = ui::WorkLabel(QStringLiteral("读取"), FileNameOf(path));
    try {
        textio::Text text;
        ui::RunLongWork(
            this, label, [&](platform::ProgressSink& progress) { text = textio::LoadText(path, &progress); },
            kReplaceTitle);
        ui::RunOnWindowThread(this, label,
                              [&](platform::ProgressSink& progress) { m_repRich->SetText(text, &progress); });
    } catch (const platform::OperationCancelled&) {
        // A cancelled load, or 否 to losing characters, leaves the page as it was.
        m_repEdit->setText(before);
        throw;
    }
}

void TForm1::m_repButClick()
{
    Guarded(this, [this] {
        if (m_repEdit->text().isEmpty())
            return;
        if (m_repEdit1->text().isEmpty()) {
            Notice(QStringLiteral("请输入需要替换的字符串！！不然我怎么工作？？？"), kReplaceTitle);
            m_repEdit1->setFocus();
            return;
        }
        const textio::Text text = m_repRich->Text();
        const textio::Text oldString = ToText(m_repEdit1->text());
        const textio::Text newString = ToText(m_repEdit2->text());
        const QString label = ui::WorkLabel(QStringLiteral("替换"));
        textio::Text replaced;
        ui::RunLongWork(this, label, [&](platform::ProgressSink& progress) {
            replaced = replace::ReplaceOccurrences(text, oldString, newString, &progress);
        });
        ui::RunOnWindowThread(
            this, label, [&](platform::ProgressSink& progress) { m_repRich->SetText(replaced, &progress); });
        const int answer = ui::MessageBox(this, QStringLiteral("替换完毕，是否需要保存？？？"), kReplaceTitle,
                                          ui::MB_YESNO | ui::MB_ICONWARNING);
        if (answer == ui::IDYES && SaveDialog1.Execute(this)) {
            const std::string output = ToNativePath(SaveDialog1.FileName());
            const textio::Text saved = m_repRich->Text();
            ui::RunLongWork(
                this, ui::WorkLabel(QStringLiteral("保存"), FileNameOf(output)),
                [&](platform::ProgressSink& progress) { textio::SaveText(output, saved, &progress); });
        }
    });
}

// ---- Dropped files

void TForm1::ApplicationEvents1Message(QObject* receiver, QEvent* event, bool& handled)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) ||
        !receiver->isWidgetType())
        return;
    // A drop counts for the page on show that holds the control under the pointer; the tab strip, the
    // banner and the window's background belong to no page and refuse it.
    QWidget* page = static_cast<QWidget*>(receiver);
    while (page && page != m_cut && page != m_mer && page != m_rep)
        page = page->parentWidget();
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> names = DroppedNames(drop->mimeData());
    if (!page || !page->isVisible() || names.empty())
        return;
    // Edits and text boxes would take the drop as text; it belongs to the page.
    drop->acceptProposedAction();
    handled = true;
    if (type != QEvent::Drop)
        return;
    if (page == m_cut) {
        ui::SetPathText(m_inputEdit, names.front());
    } else if (page == m_mer) {
        for (const std::string& name : names)
            AddMergeFile(name);
    } else {
        Guarded(this, [&] { OpenReplaceFile(names.front()); });
    }
}
