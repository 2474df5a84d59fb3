#pragma once
// The progress of long work as one line on standard error that rewrites itself: percent, bytes, speed and
// time left, at most ten times a second, cleared at the end.

#include <chrono>
#include <cstdint>

namespace brasvel::cli
{

class ProgressLine
{
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled) {}

    // `done` of `total` bytes are done. Work that ends before the line was first worth drawing draws none.
    void Show(std::int64_t done, std::int64_t total);
    // Takes the line away, if it was drawn.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Write(const char* text, std::size_t size);

    bool m_enabled;
    bool m_drawn = false;
    std::int64_t m_lastDone = -1;
    std::int64_t m_lastTotal = -1;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_drawnAt;
};

} // namespace brasvel::cli
