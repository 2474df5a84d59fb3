/*
 * Moves the writing of pieces onto a thread of its own: Next, Write and Commit queue jobs that Run
 * carries out in order on the PieceSet. Push waits while 8 MiB or more of bytes are queued, and
 * one condition variable wakes both sides. The first error the thread meets is kept, empties the
 * queue and ends the thread; ThrowError or Commit rethrows it.
 */
#include "split/piecewriter.h"

namespace brasvel::split
{
namespace
{
// How far the reading may run ahead of the writing.
constexpr std::size_t kMaxQueuedBytes = std::size_t{8} << 20;
} // namespace

PieceWriter::PieceWriter(std::string_view inputPath, const CutOptions& options)
    : m_pieces(inputPath, options), m_thread([this] { Run(); })
{
}

PieceWriter::~PieceWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // m_stop is set under the lock so Run sees it on waking; jobs still queued are then
        // dropped and the PieceSet is destroyed uncommitted.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PieceWriter::Push(Job job)
{
    std::unique_lock lock(m_mutex);
    // After an error the job is dropped silently; the error reaches the caller through ThrowError
    // or Commit.
    m_changed.wait(lock, [this] { return m_queuedBytes < kMaxQueuedBytes || m_error; });
    if (m_error)
        return;
    m_queuedBytes += job.bytes.size();
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void PieceWriter::Next()
{
    Push({Step::Next, {}});
}

void PieceWriter::Write(std::string_view bytes)
{
    if (!bytes.empty())
        Push({Step::Write, std::string(bytes)});
}

void PieceWriter::ThrowError()
{
    const std::lock_guard lock(m_mutex);
    if (m_error)
        std::rethrow_exception(m_error);
}

void PieceWriter::Commit()
{
    Push({Step::Commit, {}});
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_committed || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
}

void PieceWriter::Run()
{
    platform::OutputFile* piece = nullptr;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queuedBytes -= job.bytes.size();
        }
        // Wakes a Push that waits for room in the queue.
        m_changed.notify_all();
        bool failed = false;
        try {
            switch (job.step) {
            case Step::Next:
                piece = &m_pieces.Next();
                break;
            case Step::Write:
                piece->Write(job.bytes.data(), job.bytes.size());
                break;
            case Step::Commit:
                m_pieces.Commit();
                break;
            }
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
            // Clearing the queue and its count frees any Push blocked on room, which then sees
            // m_error.
            m_jobs.clear();
            m_queuedBytes = 0;
            failed = true;
        }
        if (job.step == Step::Commit && !failed) {
            const std::lock_guard lock(m_mutex);
            m_committed = true;
        }
        m_changed.notify_all();
        if (failed)
            return;
    }
}

} // namespace brasvel::split
