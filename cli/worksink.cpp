#include "cli/worksink.h"

#include <signal.h>

#include <atomic>

namespace brasvel::cli
{

namespace
{

std::atomic<bool> g_cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void AskToCancel(int)
{
    g_cancel.store(true, std::memory_order_relaxed);
}

} // namespace

void CancelOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = AskToCancel;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on: the work stops where it next asks.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool CancelRequested()
{
    return g_cancel.load(std::memory_order_relaxed);
}

} // namespace brasvel::cli
