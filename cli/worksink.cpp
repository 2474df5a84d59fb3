#include "cli/worksink.h"

#include <atomic>
#include <csignal>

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
    // The handler stays and, on glibc, reads and writes under way go on: the work stops where it next asks.
    std::signal(SIGINT, AskToCancel);
    std::signal(SIGTERM, AskToCancel);
}

bool CancelRequested()
{
    return g_cancel.load(std::memory_order_relaxed);
}

} // namespace brasvel::cli
