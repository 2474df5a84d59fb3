#pragma once
// What long work has told, for the window's runner: written on the work's thread, read on the window's.

#include "platform/progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace brasvel::app
{

class WorkProgress final : public platform::ProgressSink
{
public:
    // `step` runs each time the work tells how far it is: work on the window's thread lets the window answer
    // there.
    explicit WorkProgress(std::function<void()> step) : m_step(std::move(step)) {}

    void Advance(std::int64_t done, std::int64_t total) override
    {
        m_done = done;
        m_total = total;
        if (m_step)
            m_step();
    }
    bool Cancelled() override { return m_cancelled; }

    void Cancel() { m_cancelled = true; }
    // How far the work is, in thousandths.
    int Permille() const
    {
        const std::int64_t total = m_total;
        return total > 0 ? static_cast<int>(m_done * 1000 / total) : 0;
    }

private:
    const std::function<void()> m_step;
    std::atomic<std::int64_t> m_done{0};
    std::atomic<std::int64_t> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace brasvel::app
