#pragma once
// What the core's operations report to while the command line runs them: progress for the line, losses
// for the report, and a cancel when SIGINT, SIGTERM or SIGHUP arrived.

#include "cli/lossreport.h"
#include "cli/progressline.h"
#include "platform/progress.h"

namespace brasvel::cli
{

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break on Windows) ask the work to stop instead of
// ending the process, also where it waits on a pipe.
void CancelOnSignals();
// Whether one of them arrived.
bool CancelRequested();

class WorkSink : public platform::ProgressSink
{
public:
    WorkSink(ProgressLine& line, LossReport& report) : m_line(line), m_report(report) {}

    void Advance(std::int64_t done, std::int64_t total) override { m_line.Show(done, total); }
    bool Cancelled() override { return CancelRequested(); }
    void CharactersLost(const std::filesystem::path& file, const platform::ConversionLosses& losses) override
    {
        m_report.AddFile(file, losses);
    }

    ProgressLine& Line() { return m_line; }
    LossReport& Report() { return m_report; }

private:
    ProgressLine& m_line;
    LossReport& m_report;
};

} // namespace brasvel::cli
