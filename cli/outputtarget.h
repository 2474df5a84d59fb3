#pragma once
// Where a command writes its one output: the file named by -o, the input itself by default, or standard
// output for "-".

#include "cli/worksink.h"

#include <filesystem>
#include <string>

namespace brasvel::cli
{

class OutputTarget
{
public:
    // `output` as -o gave it (empty when not given), `byDefault` the file written then.
    OutputTarget(const std::string& output, const std::string& byDefault);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // The path to hand to the core's writing.
    const std::filesystem::path& Path() const { return m_path; }
    // Once the core has written Path(): on Windows, where standard output has no name, the bytes kept for it
    // go there now. Throws StreamWriteError, OperationCancelled.
    void Deliver(WorkSink& sink);

private:
    std::filesystem::path m_path;
    bool m_spooled = false;
};

} // namespace brasvel::cli
