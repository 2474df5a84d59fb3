#include "cli/progressline.h"
#include "cli/translation.h"

#include <cstdio>
#include <string>

namespace brasvel::cli
{

namespace
{

constexpr auto kRedrawPause = std::chrono::milliseconds(100);

std::string Bytes(std::int64_t bytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string Duration(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

void ProgressLine::Show(std::int64_t done, std::int64_t total)
{
    if (!m_enabled || total <= 0)
        return;
    const Clock::time_point now = Clock::now();
    // A new stage of the work that counts from 0 again (the save after a load) starts its own count; one that
    // goes on counting under a larger total (a second pass) keeps the speed measured so far.
    if (done < m_lastDone || m_lastTotal < 0)
        m_start = now;
    m_lastDone = done;
    m_lastTotal = total;
    if (m_drawn ? now - m_drawnAt < kRedrawPause : done >= total)
        return;
    m_drawn = true;
    m_drawnAt = now;

    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const double speed = seconds > 0.05 ? static_cast<double>(done) / seconds : 0;
    std::string line = "\r";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100 / total));
    line += percent;
    line += "  " + Format(_("{1} of {2}"), {Bytes(done), Bytes(total)});
    if (speed > 0) {
        line += "  " + Format(_("{1}/s"), {Bytes(static_cast<std::int64_t>(speed))});
        line += "  " + Format(_("{1} left"), {Duration(static_cast<double>(total - done) / speed)});
    }
    line += "\033[K";
    Write(line.data(), line.size());
}

void ProgressLine::Clear()
{
    if (!m_drawn)
        return;
    m_drawn = false;
    static const char kClear[] = "\r\033[K";
    Write(kClear, sizeof kClear - 1);
}

void ProgressLine::Write(const char* text, std::size_t size)
{
    // A failed write of progress is no failure of the work.
    std::fwrite(text, 1, size, stderr);
    std::fflush(stderr);
}

} // namespace brasvel::cli
