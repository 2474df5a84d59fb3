// A command-line driver for timing the split operations from outside (bench/split_vs_tools.sh):
//   bench_split parts  <file> <N>       into N equal parts
//   bench_split size   <file> <bytes>   pieces of a given size
//   bench_split marker <file> <marker>  at every occurrence of the marker
// The code page is 936. Prints the outcome; exits 1 on a usage error, 2 on a failed split.

#include "platform/codepage.h"
#include "split/cut.h"
#include "textio/textfile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace
{

const char* Name(brasvel::split::CutOutcome outcome)
{
    switch (outcome) {
    case brasvel::split::CutOutcome::Done:
        return "done";
    case brasvel::split::CutOutcome::TooSmall:
        return "too small";
    case brasvel::split::CutOutcome::MarkerNotFound:
        return "marker not found";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s parts|size|marker <file> <value>\n", argv[0]);
        return 1;
    }
    const std::string_view mode = argv[1];
    const std::string_view path = argv[2];
    const std::string_view value = argv[3];
    try {
        brasvel::platform::SetAnsiCodePage(936);
        brasvel::split::CutOutcome outcome;
        if (mode == "marker") {
            outcome = brasvel::split::CutByString(path, value);
        } else {
            const long long number = std::strtoll(argv[3], nullptr, 10);
            if (number <= 0 || (mode != "parts" && mode != "size")) {
                std::fprintf(stderr, "usage: %s parts|size|marker <file> <value>\n", argv[0]);
                return 1;
            }
            const std::int64_t fileSize = brasvel::textio::FileSizeOf(std::filesystem::path(path));
            outcome = mode == "parts" ? brasvel::split::CutIntoParts(path, fileSize, number)
                                      : brasvel::split::CutBySize(path, fileSize, number);
        }
        std::printf("%s\n", Name(outcome));
        return outcome == brasvel::split::CutOutcome::Done ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
