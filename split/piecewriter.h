#pragma once
// A split's pieces written on a thread of their own, so that reading and searching the input go on meanwhile.

#include "split/pieceset.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace brasvel::split
{

// Does to a PieceSet, in order and on its own thread, what it is told. An error there is kept and thrown by
// the next ThrowError or Commit; dropping the writer drops the pieces (the folder stays as it was).
class PieceWriter
{
public:
    explicit PieceWriter(std::string_view inputPath, const CutOptions& options = {});
    ~PieceWriter();
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // PieceSet::Next; appends bytes (copied) to the piece being written.
    void Next();
    void Write(std::string_view bytes);
    // Throws the error the thread met, if any.
    void ThrowError();
    // Waits until everything is written, then commits. Throws what the thread met or what Commit throws.
    void Commit();

private:
    enum class Step { Next, Write, Commit };
    struct Job {
        Step step;
        std::string bytes;
    };

    void Push(Job job);
    void Run();

    PieceSet m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::size_t m_queuedBytes = 0;
    bool m_stop = false;
    bool m_committed = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace brasvel::split
