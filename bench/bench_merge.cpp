// The marker gathering on large texts, and the plain merge as a program for merge_vs_cat.sh.
//
//   bench_merge [benchmark flags]        GatherSpansFromFiles at 10 and 100 MB (linearity: compare MB/s)
//   bench_merge --plain OUT FILE...      one MergePlain of the files into OUT; prints the seconds
//   bench_merge --gather S E FILE...     one GatherSpansFromFiles; prints the seconds and the gathered size

#include "merge/gather.h"
#include "merge/plainmerge.h"
#include "platform/codepage.h"

#include "benchtext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace
{
using bench::kMB;
using bench::Repeat;

struct Case {
    std::string text;
    std::string start;
    std::string end;
};

// GBK Chinese characters of the common range, `count` of them.
std::string ChineseRun(std::mt19937& random, std::size_t count)
{
    std::string run;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned r = random();
        run.push_back(static_cast<char>(0xB0 + r % 0x28));
        run.push_back(static_cast<char>(0xA1 + (r >> 8) % 0x5E));
    }
    return run;
}

Case MakeCase(const std::string& kind, std::size_t size)
{
    std::mt19937 random(4);
    if (kind == "html_1k") { // a paragraph every kilobyte
        std::string unit;
        for (int i = 0; i < 64; ++i) {
            std::string filler(900 + random() % 200, 'x');
            unit += "<div>" + filler.substr(0, filler.size() / 2) + "<p>" + filler.substr(filler.size() / 2) +
                    "</p></div>\n";
        }
        return {Repeat(unit, size), "<p>", "</p>"};
    }
    if (kind == "tiny_spans") // millions of spans
        return {Repeat("a[1]", size), "[", "]"};
    if (kind == "chinese") { // 【...】 every few hundred characters of GBK text
        std::string unit;
        for (int i = 0; i < 64; ++i)
            unit +=
                ChineseRun(random, 100 + random() % 200) + "\xA1\xBE" + ChineseRun(random, 20) + "\xA1\xBF";
        return {Repeat(unit, size), "\xA1\xBE", "\xA1\xBF"};
    }
    // Spans full of characters whose second byte is ']' (81 5D): every candidate end but the last is refused.
    std::string unit = "[";
    for (int i = 0; i < 500; ++i)
        unit += "\x81]";
    return {Repeat(unit + "]", size), "[", "]"};
}

void BM_GatherSpans(benchmark::State& state, const char* kind)
{
    brasvel::platform::SetAnsiCodePage(936);
    const Case& c = bench::Cached<Case>(kind, static_cast<std::size_t>(state.range(0)) * kMB, MakeCase);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("brasvel-bench-" + std::string(kind) + ".txt");
    std::ofstream(file, std::ios::binary).write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
    std::int64_t gathered = 0;
    for (auto _ : state) {
        brasvel::merge::GatheredText out;
        brasvel::merge::GatherSpansFromFiles({file}, c.start, c.end, out);
        gathered = out.Size();
    }
    std::filesystem::remove(file);
    state.counters["gathered_MB"] = static_cast<double>(gathered) / kMB;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.text.size()));
}

#define GATHER_CASE(kind)                                                                                    \
    BENCHMARK_CAPTURE(BM_GatherSpans, kind, #kind)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)

GATHER_CASE(html_1k);
GATHER_CASE(tiny_spans);
GATHER_CASE(chinese);
GATHER_CASE(end_on_second_bytes);

double SecondsSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--plain") == 0) {
        const std::vector<std::filesystem::path> files(argv + 3, argv + argc);
        const auto begin = std::chrono::steady_clock::now();
        brasvel::merge::MergePlain(files, argv[2]);
        std::printf("%.6f\n", SecondsSince(begin));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--gather") == 0) {
        brasvel::platform::SetAnsiCodePage(936);
        const std::vector<std::filesystem::path> files(argv + 4, argv + argc);
        const auto begin = std::chrono::steady_clock::now();
        brasvel::merge::GatheredText out;
        brasvel::merge::GatherSpansFromFiles(files, argv[2], argv[3], out);
        std::printf("%.6f %lld\n", SecondsSince(begin), static_cast<long long>(out.Size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
