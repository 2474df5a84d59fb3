#pragma once
// What a long operation tells while it runs, and how it is stopped.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace brasvel::platform
{

struct ConversionLosses;

// Told how far a long operation has come; asked whether it should stop. Called on the operation's thread.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    // `done` of `total` bytes are done.
    virtual void Advance(std::int64_t done, std::int64_t total) = 0;
    virtual bool Cancelled() = 0;
    // The Text of `file` was converted to the ANSI code page to its end, and these characters could not be
    // written as themselves (positions count the bytes of that Text). Told before anything of the work is
    // put in place, so throwing here stops the work and nothing of the run remains.
    virtual void CharactersLost(const std::filesystem::path& /*file*/, const ConversionLosses& /*losses*/) {}
};

// Thrown where a sink asked to stop. It unwinds as an error does, so nothing of the run remains, but it is
// no error: nothing is shown for it.
class OperationCancelled : public std::runtime_error
{
public:
    OperationCancelled() : std::runtime_error("Cancelled") {}
};

// The bytes done of one operation, passed on to a sink (if any) at most every 50 ms; the sink is asked
// then whether to stop.
class Progress
{
public:
    Progress(ProgressSink* sink, std::int64_t total) : m_sink(sink), m_total(total) {}

    // `done` bytes are done; throws OperationCancelled when the sink says stop.
    void Tell(std::int64_t done)
    {
        m_done = done;
        if (!m_sink || std::chrono::steady_clock::now() - m_toldAt < s_pause.load())
            return;
        Report();
    }
    void Add(std::int64_t bytes) { Tell(m_done + bytes); }
    void SetTotal(std::int64_t total) { m_total = total; }
    // What Tell is given counts from `base` on: the next file of several, or a second pass over one.
    void SetBase(std::int64_t base) { m_base = base; }
    void TellLosses(const std::filesystem::path& file, const ConversionLosses& losses)
    {
        if (m_sink)
            m_sink->CharactersLost(file, losses);
    }
    // Tells that all is done.
    void Finish()
    {
        if (m_sink)
            m_sink->Advance(m_total, m_total);
    }

    // Tests make every step reach the sink.
    static void SetPause(std::chrono::milliseconds pause) { s_pause = pause; }

private:
    static inline std::atomic<std::chrono::milliseconds> s_pause{std::chrono::milliseconds{50}};

    void Report()
    {
        m_toldAt = std::chrono::steady_clock::now();
        const std::int64_t done = m_base + m_done;
        m_sink->Advance(done < m_total ? done : m_total, m_total);
        if (m_sink->Cancelled())
            throw OperationCancelled();
    }

    ProgressSink* m_sink;
    std::int64_t m_total;
    std::int64_t m_base = 0;
    std::int64_t m_done = 0;
    std::chrono::steady_clock::time_point m_toldAt = std::chrono::steady_clock::now();
};

} // namespace brasvel::platform
