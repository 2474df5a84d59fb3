#include "cli/worksink.h"

#include "platform/fileerror.h"

#include <atomic>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace brasvel::cli
{

namespace
{

std::atomic<bool> g_cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
// The thread that does the work, whose read or write waiting on a pipe or a console a cancel breaks off.
HANDLE g_worker = nullptr;

BOOL WINAPI AskToCancel(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    g_cancel.store(true, std::memory_order_relaxed);
    // The handler runs on a thread of its own. A read that begins just after a break-off would wait on, so
    // the break-off is repeated for a moment; the file services try a call again that the work still needs.
    for (int round = 0; round < 20 && g_worker; ++round) {
        ::CancelSynchronousIo(g_worker);
        ::Sleep(50);
    }
    return TRUE;
}
#else
extern "C" void AskToCancel(int)
{
    g_cancel.store(true, std::memory_order_relaxed);
}
#endif

} // namespace

void CancelOnSignals()
{
#ifdef _WIN32
    if (!g_worker)
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_worker, 0,
                          FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(AskToCancel, TRUE);
#else
    // Without SA_RESTART: a read or write blocked on a pipe or a terminal returns (EINTR), and the file
    // services then ask whether to stop. A signal ignored from the start (nohup, a background job) stays
    // ignored.
    struct sigaction action {
    };
    action.sa_handler = AskToCancel;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {
        };
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
#endif
    platform::SetInterruptedCallCheck(CancelRequested);
}

bool CancelRequested()
{
    return g_cancel.load(std::memory_order_relaxed);
}

} // namespace brasvel::cli
