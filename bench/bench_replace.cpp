// ReplaceOccurrences against a plain byte-for-byte replace (a memmem loop) of the same strings.
//
//   bench_replace [benchmark flags]             the cases below, at 10 and 100 MB (linearity: compare MB/s)
//   bench_replace --run FILE OLD NEW OUT        one ReplaceOccurrences of the file's bytes under code page
//   936, bench_replace --memmem FILE OLD NEW OUT     or one plain byte replace; prints the seconds, writes
//   the result
// The modes with files serve replace_vs_bytes.sh.

#include "platform/codepage.h"
#include "platform/file.h"
#include "replace/replace.h"
#include "textio/textfile.h"

#include "benchtext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>

namespace
{
using brasvel::replace::ReplaceOccurrences;

using bench::kMB;
using bench::Repeat;

// What a plain byte replace does: no question of characters at all.
std::string MemmemReplace(std::string_view text, std::string_view oldString, std::string_view newString)
{
    std::string result;
    result.reserve(text.size());
    std::size_t rest = 0;
    while (rest + oldString.size() <= text.size()) {
        const void* hit =
            ::memmem(text.data() + rest, text.size() - rest, oldString.data(), oldString.size());
        if (!hit)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        result.append(text.substr(rest, at - rest)).append(newString);
        rest = at + oldString.size();
    }
    result.append(text.substr(rest));
    return result;
}

struct Case {
    std::string text;
    std::string oldString;
    std::string newString;
};

// English-like words; "brasvel" once in every 64 KiB.
std::string AsciiWords(std::size_t size)
{
    static const char* const words[] = {"the", "quick", "brown", "fox",  "jumps", "over",  "lazy", "dog",
                                        "and", "then",  "some",  "more", "text",  "lines", "of",   "log"};
    std::mt19937 random(1);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        if (text.size() % 65536 < 8)
            text.append("brasvel ");
        text.append(words[random() % std::size(words)]);
        text.push_back(random() % 12 == 0 ? '\n' : ' ');
    }
    text.resize(size);
    return text;
}

Case MakeCase(const std::string& kind, std::size_t size)
{
    if (kind == "ascii_sparse")
        return {AsciiWords(size), "brasvel", "Brasvel"};
    if (kind == "ascii_words")
        return {AsciiWords(size), "the", "THE"};
    if (kind == "ascii_dense") // the needle matches everywhere
        return {Repeat("a", size), "a", "bc"};
    if (kind == "chinese") // 中 -> 中文
        return {bench::GbkText(size, 2), "\xD6\xD0", "\xD6\xD0\xCE\xC4"};
    if (kind == "chinese_dense") // nothing but 中, every character replaced
        return {Repeat("\xD6\xD0", size), "\xD6\xD0", "x"};
    // Nothing but lead-set bytes (81 D6 is one character): the needle D6 81 sits on every second byte and
    // never begins on a character, so every candidate is judged and refused.
    return {Repeat("\x81\xD6", size), "\xD6\x81", "x"};
}

void BM_ReplaceOccurrences(benchmark::State& state, const char* kind)
{
    brasvel::platform::SetAnsiCodePage(936);
    const Case& c = bench::Cached<Case>(kind, static_cast<std::size_t>(state.range(0)) * kMB, MakeCase);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceOccurrences(c.text, c.oldString, c.newString));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
}

void BM_MemmemReplace(benchmark::State& state, const char* kind)
{
    const Case& c = bench::Cached<Case>(kind, static_cast<std::size_t>(state.range(0)) * kMB, MakeCase);
    for (auto _ : state)
        benchmark::DoNotOptimize(MemmemReplace(c.text, c.oldString, c.newString));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
}

#define REPLACE_CASE(kind)                                                                                   \
    BENCHMARK_CAPTURE(BM_ReplaceOccurrences, kind, #kind)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_MemmemReplace, kind, #kind)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)

REPLACE_CASE(ascii_sparse);
REPLACE_CASE(ascii_words);
REPLACE_CASE(ascii_dense);
REPLACE_CASE(chinese);
REPLACE_CASE(chinese_dense);
REPLACE_CASE(chinese_rejected);

int RunOnFile(bool ours, const char* file, std::string_view oldString, std::string_view newString,
              const char* out)
{
    brasvel::platform::SetAnsiCodePage(936);
    const std::string text = brasvel::textio::LoadText(file);
    const auto begin = std::chrono::steady_clock::now();
    const std::string result =
        ours ? ReplaceOccurrences(text, oldString, newString) : MemmemReplace(text, oldString, newString);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
    brasvel::platform::OutputFile output(out);
    output.Write(result.data(), result.size());
    output.Commit();
    std::printf("%.6f\n", seconds.count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && (std::strcmp(argv[1], "--run") == 0 || std::strcmp(argv[1], "--memmem") == 0))
        return RunOnFile(std::strcmp(argv[1], "--run") == 0, argv[2], argv[3], argv[4], argv[5]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
