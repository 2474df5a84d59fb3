#include "ui/qtform1.h"

#include "ui/conversions.h"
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
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <limits>
#include <mutex>

// Q_INIT_RESOURCE declares a global function, so it cannot be used inside a namespace.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace brasvel::ui
{
namespace
{

using app::Control;

// "MS Sans Serif" where it exists; else a sans font with the Chinese glyphs.
const QStringList kFontFamilies = {QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

FileDialogKind KindOf(app::FileDialogKind kind)
{
    switch (kind) {
    case app::FileDialogKind::Open:
        return FileDialogKind::Open;
    case app::FileDialogKind::OpenMany:
        return FileDialogKind::OpenMany;
    case app::FileDialogKind::Save:
        break;
    }
    return FileDialogKind::Save;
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

QtForm1::QtForm1(QWidget* parent)
    : QWidget(parent), m_form(*this), SkinData1(QStringLiteral(":/brasvel/skin.qss"))
{
    InitResources();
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
    PressButtonsOnEnter(this);

    ApplicationEvents1 = std::make_unique<TApplicationEvents>();
    connect(ApplicationEvents1.get(), &TApplicationEvents::Message, this,
            &QtForm1::ApplicationEvents1Message);
    SkinData1.SetActive(true);
    m_form.FormCreate();
}

QtForm1::~QtForm1() = default;

void QtForm1::ApplyLayoutFonts()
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

QWidget* QtForm1::Widget(Control control) const
{
    const std::string_view name = NameOf(control);
    return findChild<QWidget*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

QWidget* QtForm1::PageWidget(app::Page page) const
{
    switch (page) {
    case app::Page::m_cut:
        return m_cut;
    case app::Page::m_mer:
        return m_mer;
    case app::Page::m_rep:
        break;
    }
    return m_rep;
}

std::string QtForm1::Caption() const
{
    return windowTitle().toStdString();
}

app::Size QtForm1::DisplaySize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize display = screen ? screen->geometry().size() : QSize(1024, 768);
    return {display.width(), display.height()};
}

app::Size QtForm1::OuterSize() const
{
    const QSize outer = frameGeometry().size();
    return {outer.width(), outer.height()};
}

void QtForm1::MoveTo(app::Point topLeft)
{
    move(topLeft.x, topLeft.y);
}

void QtForm1::SetOuterWidth(int width)
{
    m_outerWidth = width;
    setFixedSize(width - (frameGeometry().width() - this->width()), height());
}

void QtForm1::showEvent(QShowEvent* event)
{
    // The frame's width is known only once the window is on screen.
    if (frameGeometry().width() != m_outerWidth)
        SetOuterWidth(m_outerWidth);
    QWidget::showEvent(event);
}

void QtForm1::AcceptDrops(app::Page page)
{
    PageWidget(page)->setAcceptDrops(true);
}

textio::Text QtForm1::Text(Control edit) const
{
    return ToText(static_cast<const QLineEdit*>(Widget(edit))->text());
}

std::string QtForm1::PathText(Control edit) const
{
    return ui::PathText(static_cast<const QLineEdit*>(Widget(edit)));
}

void QtForm1::SetPathText(Control edit, std::string_view path)
{
    ui::SetPathText(static_cast<QLineEdit*>(Widget(edit)), path);
}

void QtForm1::SetCaption(Control box, std::string_view text)
{
    static_cast<QPlainTextEdit*>(Widget(box))->setPlainText(FromUtf8(text));
}

std::int64_t QtForm1::Value(Control spinEdit) const
{
    return static_cast<const TSpinEdit*>(Widget(spinEdit))->Value();
}

bool QtForm1::Checked(Control radioButton) const
{
    return static_cast<const QAbstractButton*>(Widget(radioButton))->isChecked();
}

void QtForm1::SetEnabled(Control control, bool enabled)
{
    Widget(control)->setEnabled(enabled);
}

void QtForm1::Focus(Control control, bool selectAll)
{
    if (selectAll)
        FocusAndSelectAll(Widget(control));
    else
        Widget(control)->setFocus();
}

textio::Text QtForm1::BoxText(Control box) const
{
    return static_cast<const TRichEdit*>(Widget(box))->Text();
}

void QtForm1::SetBoxText(Control box, const textio::Text& text, std::string_view label)
{
    auto* edit = static_cast<TRichEdit*>(Widget(box));
    RunOnWindowThread(this, FromUtf8(label),
                      [&](platform::ProgressSink& progress) { edit->SetText(text, &progress); });
}

void QtForm1::AddListRow(std::string_view name, std::string_view path)
{
    const int row = ListView1->rowCount();
    ListView1->insertRow(row);
    ListView1->setItem(row, 0, new QTableWidgetItem());
    auto* item = new QTableWidgetItem(FromNativePath(name));
    item->setToolTip(FromNativePath(path));
    ListView1->setItem(row, 1, item);
}

void QtForm1::ClearList()
{
    ListView1->setRowCount(0);
}

app::Answer QtForm1::ShowMessageBox(std::string_view text, std::string_view title, app::BoxKind kind)
{
    const unsigned flags = kind == app::BoxKind::Error      ? MB_OK | MB_ICONERROR
                           : kind == app::BoxKind::Question ? MB_YESNO | MB_ICONWARNING
                                                            : MB_OK | MB_ICONWARNING;
    int answer = IDNO;
    const auto show = [&] { answer = MessageBox(this, FromUtf8(text), FromUtf8(title), flags); };
    if (QThread::currentThread() == thread()) {
        show();
    } else {
        // Asked from the work's thread: the window's thread shows it while this one waits. The hand-over
        // is the standard library's, which a thread checker sees through, unlike Qt's blocking call.
        std::mutex handOver;
        std::condition_variable answered;
        bool done = false;
        QMetaObject::invokeMethod(
            this,
            [&] {
                const std::lock_guard lock(handOver);
                show();
                done = true;
                answered.notify_one();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(handOver);
        answered.wait(lock, [&] { return done; });
    }
    return answer == IDYES ? app::Answer::Yes : answer == IDNO ? app::Answer::No : app::Answer::Ok;
}

std::vector<std::string> QtForm1::Execute(const app::FileDialogSettings& settings)
{
    auto& dialog = m_dialogs[&settings];
    if (!dialog)
        dialog = std::make_unique<TFileDialog>(KindOf(settings.kind), FromUtf8(settings.filter),
                                               FromUtf8(settings.title), FromUtf8(settings.defaultExt));
    std::vector<std::string> chosen;
    if (!dialog->Execute(this))
        return chosen;
    for (const QString& file : dialog->Files())
        chosen.push_back(ToNativePath(file));
    return chosen;
}

void QtForm1::RunLongWork(std::string_view label, const app::Work& work)
{
    ui::RunLongWork(this, FromUtf8(label), work);
}

void QtForm1::OpenLink(std::string_view address)
{
    OpenWithSystem(QUrl(FromUtf8(address)));
}

void QtForm1::ShowHandCursor(Control control)
{
    Widget(control)->setCursor(Qt::PointingHandCursor);
}

void QtForm1::closeEvent(QCloseEvent* event)
{
    // Work that runs stops first, leaving nothing behind; the window closes once it has.
    if (CancelLongWorkThenClose()) {
        event->ignore();
        return;
    }
    m_form.FormClose();
    event->accept();
}

void QtForm1::mouseMoveEvent(QMouseEvent* event)
{
    // Moves that reach the window from a control or the banner do not count, only the bare background.
    if (!childAt(event->position().toPoint()))
        m_form.FormMouseMove();
    QWidget::mouseMoveEvent(event);
}

void QtForm1::ApplicationEvents1Message(QObject* receiver, QEvent* event, bool& handled)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) ||
        !receiver->isWidgetType())
        return;
    // A drop is addressed to the page on show that holds the control under the pointer; the tab strip, the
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
    m_form.ApplicationEvents1Message(page == m_cut   ? app::Page::m_cut
                                     : page == m_mer ? app::Page::m_mer
                                                     : app::Page::m_rep,
                                     names);
}

} // namespace brasvel::ui
