#include "cli/worksink.h"

#include <atomic>
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace brasvel::cli
{

namespace
{

std::atomic<bool> g_cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI AskToCancel(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    g_cancel.store(true, std::memory_order_relaxed);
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
    // The handler stays and, on glibc, reads and writes under way go on: the work stops where it next asks.
#ifdef _WIN32
    ::SetConsoleCtrlHandler(AskToCancel, TRUE);
#else
    std::signal(SIGINT, AskToCancel);
    std::signal(SIGTERM, AskToCancel);
#endif
}

bool CancelRequested()
{
    return g_cancel.load(std::memory_order_relaxed);
}

} // namespace brasvel::cli
