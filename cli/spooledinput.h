#pragma once
// An input named on the command line, as a file the core opens by name: "-" is standard input, which can be
// read only once, front to back.

#include "cli/worksink.h"

#include "platform/file.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace brasvel::cli
{

bool IsStandardInput(const std::string& argument);

// Reads `in` to its end into `out`, block by block; the bytes copied. A cancel is heard between blocks.
std::int64_t CopyToEnd(platform::InputFile& in, platform::OutputFile& out, WorkSink& sink);

class SpooledInput
{
public:
    enum class Reads {
        Once,      // front to back, once: standard input is read where it is, where the system names it
        Repeatedly // and again, or by its size: standard input, a pipe, a file that tells no size (/proc)
    };

    // The input `argument`; where it cannot be read as `reads` needs, it is first read to its end into a
    // temporary file of its own, removed afterwards. Throws FileOpenError, StreamReadError,
    // StreamWriteError, OperationCancelled.
    SpooledInput(const std::string& argument, Reads reads, WorkSink& sink);
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_own = false;
};

} // namespace brasvel::cli
