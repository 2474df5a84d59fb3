/*
 * Runs work behind a disabled window, either on a worker thread while this thread pumps messages,
 * or on the window thread with messages pumped at each progress step. A progress window with a bar
 * and a Cancel button appears only once the work has run longer than the delay. A 50 ms timer on
 * the owner both creates that window and moves its bar. The state is held in g_running, which
 * nested runs save and restore. The owner's window procedure must pass messages to
 * LongWorkMessage, or the worker's completion and the timer go unseen.
 */
#include "ui/win32/longwork.h"

#include "app/formwindow.h"
#include "app/workprogress.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/dpi.h"
#include "ui/win32/skin.h"

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace brasvel::win32
{
namespace
{

// The worker thread posts this to the owner, carrying its Running, to end the wait loop.
constexpr UINT kWorkDone = WM_APP + 40;
constexpr UINT_PTR kTimer = 0xB501;
constexpr int kLabelId = 100;
constexpr int kBarId = 101;

// The number of milliseconds the work runs before the progress window shows; tests change it
// through SetProgressWindowDelay.
int g_delay = 500;
std::atomic<int> g_stepPause{0};

void Pump();

// Each time work tells its progress: on the window's thread the window answers; off it, tests may slow it
// down.
void Step(bool onWindowThread)
{
    // On the window thread nothing else pumps messages, so each step does, which keeps the window
    // and the Cancel button responsive.
    if (onWindowThread)
        Pump();
    else if (const int pause = g_stepPause; pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

// One run's shared state: done ends the wait loop, while closeAfter and quit hold a close or a
// quit until the work is over.
struct Running {
    HWND window;
    std::wstring label;
    app::WorkProgress* sink;
    ULONGLONG started;
    HWND progress = nullptr;
    bool done = false;
    bool closeAfter = false;
    bool quit = false;
    WPARAM quitCode = 0;
};
Running* g_running = nullptr;

void Dispatch(MSG& message)
{
    if (message.message == WM_QUIT) {
        // Kept for the loop that waits for it, once the work is over.
        g_running->quit = true;
        g_running->quitCode = message.wParam;
        return;
    }
    // Tab, Enter and Escape go to the progress window's controls, as they would in a dialog.
    if (ProgressWindowKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        Dispatch(message);
}

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Cancel, Escape and closing the progress window each only ask the work to stop; the
        // progress window stays until Run ends.
        if (LOWORD(wParam) == IDCANCEL && g_running)
            g_running->sink->Cancel();
        return 0;
    case WM_CLOSE:
        if (g_running)
            g_running->sink->Cancel();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return skin::ControlColour(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                   skin::kNone);
    case WM_NOTIFY: {
        auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
        if (draw->hdr.code == NM_CUSTOMDRAW && draw->hdr.idFrom == IDCANCEL)
            return skin::DrawButton(*draw, skin::kNone);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ShowProgressWindow(Running& running)
{
    // The window class is registered once per process, the first time the window is shown.
    static const ATOM registered = [] {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = ProgressProc;
        kind.hInstance = GetModuleHandleW(nullptr);
        kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        kind.hbrBackground = skin::Brush(skin::kBackground);
        kind.lpszClassName = kProgressClass;
        return RegisterClassExW(&kind);
    }();
    (void)registered;
    const UINT dpi = DpiOf(running.window);
    const auto s = [dpi](int v) { return Scaled(v, dpi); };
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // The client area is 320 by 104 at 96 dpi, grown to the outer size that its frame and caption
    // need, then centred on the owner.
    RECT outer{0, 0, s(320), s(104)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    RECT owner;
    GetWindowRect(running.window, &owner);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    wchar_t title[256] = {};
    GetWindowTextW(running.window, title, 256);
    const HWND progress =
        CreateWindowExW(exStyle, kProgressClass, title, style, (owner.left + owner.right - width) / 2,
                        (owner.top + owner.bottom - height) / 2, width, height, running.window, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    const auto font = static_cast<WPARAM>(SendMessageW(running.window, WM_GETFONT, 0, 0));
    const auto child = [&](const wchar_t* kind, const wchar_t* text, DWORD extra, int id, int x, int y, int w,
                           int h) {
        const HWND control = CreateWindowExW(
            0, kind, text, WS_CHILD | WS_VISIBLE | extra, s(x), s(y), s(w), s(h), progress,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
        return control;
    };
    child(L"STATIC", running.label.c_str(), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kLabelId, 12, 10, 296,
          30);
    const HWND bar = child(PROGRESS_CLASSW, L"", 0, kBarId, 12, 44, 296, 16);
    // A range of 0 to 1000 matches the sink's Permille.
    SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
    const HWND cancel = child(L"BUTTON", Wide(app::kCancelButton).c_str(), WS_TABSTOP | BS_DEFPUSHBUTTON,
                              IDCANCEL, 233, 70, 75, 24);
    running.progress = progress;
    // A question the work asks keeps the keys while it is up.
    if (GetActiveWindow() == running.window || !GetActiveWindow()) {
        ShowWindow(progress, SW_SHOW);
        SetFocus(cancel);
    } else {
        ShowWindow(progress, SW_SHOWNA);
    }
}

void Run(HWND window, const std::wstring& label, const WorkFunction& work, bool onWindowThread)
{
    app::WorkProgress sink([onWindowThread] { Step(onWindowThread); });
    // The previous g_running is kept, so a run nested inside another run's work restores it on
    // return.
    Running running{window, label, &sink, GetTickCount64()};
    Running* const outer = g_running;
    g_running = &running;
    const bool wasEnabled = IsWindowEnabled(window);
    EnableWindow(window, FALSE);
    // Every 50 ms this drives the delayed progress window and its bar through LongWorkMessage.
    SetTimer(window, kTimer, 50, nullptr);
    std::exception_ptr error;
    if (onWindowThread) {
        try {
            work(sink);
        } catch (...) {
            error = std::current_exception();
        }
    } else {
        // The worker catches its own exceptions and always posts kWorkDone, so the loop below ends
        // and the error is rethrown on this thread.
        std::thread worker([&] {
            try {
                work(sink);
            } catch (...) {
                error = std::current_exception();
            }
            PostMessageW(window, kWorkDone, 0, reinterpret_cast<LPARAM>(&running));
        });
        MSG message;
        while (!running.done) {
            // An error from GetMessageW also ends the wait, and join then blocks until the worker
            // finishes.
            if (GetMessageW(&message, nullptr, 0, 0) == -1)
                break;
            Dispatch(message);
        }
        worker.join();
    }
    KillTimer(window, kTimer);
    // Enabled before its progress window goes, so that the window is active again.
    if (wasEnabled)
        EnableWindow(window, TRUE);
    if (running.progress)
        DestroyWindow(running.progress);
    g_running = outer;
    // For a close requested during the work, a nested run passes it to the outer run and cancels
    // that run too, while the outermost run posts WM_CLOSE again.
    if (running.closeAfter) {
        if (outer)
            outer->closeAfter = true, outer->sink->Cancel();
        else
            PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // The held WM_QUIT is posted again so that the outer message loop still sees it.
    if (running.quit)
        PostQuitMessage(static_cast<int>(running.quitCode));
    if (error)
        std::rethrow_exception(error);
}

} // namespace

void RunLongWork(HWND window, const std::wstring& label, const WorkFunction& work)
{
    Run(window, label, work, false);
}

void RunOnWindowThread(HWND window, const std::wstring& label, const WorkFunction& work)
{
    Run(window, label, work, true);
}

bool LongWorkMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kWorkDone:
        // lParam is the Running posted by the worker; it is still alive, because Run waits for
        // done before it returns.
        reinterpret_cast<Running*>(lParam)->done = true;
        return true;
    case WM_TIMER:
        // Only the running work's timer on this window is handled here; any other timer goes to
        // normal handling.
        if (wParam != kTimer || !g_running || g_running->window != window)
            return false;
        // With the delay at 500 ms, the progress window appears on the first 50 ms tick that comes
        // at least 500 ms after the start.
        if (!g_running->progress && GetTickCount64() - g_running->started >= static_cast<ULONGLONG>(g_delay))
            ShowProgressWindow(*g_running);
        if (g_running->progress)
            SendDlgItemMessageW(g_running->progress, kBarId, PBM_SETPOS, g_running->sink->Permille(), 0);
        return true;
    case WM_CLOSE:
        // Work that runs stops first, leaving nothing behind; the window closes once it has.
        if (!g_running || g_running->window != window)
            return false;
        g_running->closeAfter = true;
        g_running->sink->Cancel();
        return true;
    default:
        return false;
    }
}

bool ProgressWindowKey(MSG& message)
{
    return g_running && g_running->progress && IsDialogMessageW(g_running->progress, &message);
}

bool LongWorkRunning()
{
    return g_running != nullptr;
}

void SetProgressWindowDelay(int milliseconds)
{
    g_delay = milliseconds;
}

void SetWorkStepPause(int milliseconds)
{
    // This is atomic because the worker thread reads it in Step.
    g_stepPause = milliseconds;
}

} // namespace brasvel::win32
