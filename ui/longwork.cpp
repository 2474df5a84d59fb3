#include "ui/longwork.h"

#include "app/formwindow.h"
#include "app/workprogress.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace brasvel::ui
{
namespace
{

int g_dialogDelay = 500;
std::atomic<int> g_stepPause{0};

// Each time work tells its progress: on the window's thread the window answers; off it, tests may slow it
// down.
void Step(bool onWindowThread)
{
    if (onWindowThread)
        QApplication::processEvents();
    else if (const int pause = g_stepPause; pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

// Input meant for the window while work runs is dropped: clicks, keys, wheel turns, shortcuts and drops.
// The progress dialog is a window of its own and keeps its input; a close request still reaches the window.
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        if (!receiver->isWidgetType())
            return false;
        if (static_cast<QWidget*>(receiver)->window() != m_window)
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget* m_window;
};

struct Running {
    app::WorkProgress* sink;
    bool closeAfter = false;
};
Running* g_running = nullptr;

void Run(QWidget* window, const QString& label, const std::function<void(platform::ProgressSink&)>& work,
         bool onWindowThread)
{
    QWidget* const topLevel = window->window();
    app::WorkProgress sink([onWindowThread] { Step(onWindowThread); });
    Running running{&sink};
    Running* const outer = g_running;
    g_running = &running;
    std::exception_ptr error;
    {
        const InputBlocker blocker(topLevel);
        QProgressDialog dialog(label, QString::fromUtf8(app::kCancelButton.data(), app::kCancelButton.size()),
                               0, 1000, topLevel);
        dialog.setWindowTitle(topLevel->windowTitle());
        // The blocker above keeps input from the window, as a window-modal dialog would; a window held by a
        // modal dialog would not hear a close request either, and closing must cancel the work.
        dialog.setWindowModality(Qt::NonModal);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        dialog.setMinimumDuration(g_dialogDelay);
        dialog.setValue(0);
        QObject::connect(&dialog, &QProgressDialog::canceled, [&sink] { sink.Cancel(); });
        QTimer poll;
        bool activated = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dialog.wasCanceled())
                dialog.setValue(sink.Permille());
            // Once it shows, the dialog takes the keys: Escape stops the work too. A question the work asks
            // keeps them while it is up.
            if (dialog.isVisible() && !activated && !QApplication::activeModalWidget()) {
                dialog.activateWindow();
                activated = true;
            }
        });
        poll.start(50);

        if (onWindowThread) {
            try {
                work(sink);
            } catch (...) {
                error = std::current_exception();
            }
        } else {
            QEventLoop loop;
            std::thread worker([&] {
                try {
                    work(sink);
                } catch (...) {
                    error = std::current_exception();
                }
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
            loop.exec();
            worker.join();
        }
    }
    g_running = outer;
    if (running.closeAfter)
        QMetaObject::invokeMethod(topLevel, &QWidget::close, Qt::QueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

} // namespace

void RunLongWork(QWidget* window, const QString& label,
                 const std::function<void(platform::ProgressSink&)>& work)
{
    Run(window, label, work, false);
}

void RunOnWindowThread(QWidget* window, const QString& label,
                       const std::function<void(platform::ProgressSink&)>& work)
{
    Run(window, label, work, true);
}

bool CancelLongWorkThenClose()
{
    if (!g_running)
        return false;
    g_running->closeAfter = true;
    g_running->sink->Cancel();
    return true;
}

void SetProgressDialogDelay(int milliseconds)
{
    g_dialogDelay = milliseconds;
}

void SetWorkStepPause(int milliseconds)
{
    g_stepPause = milliseconds;
}

} // namespace brasvel::ui
