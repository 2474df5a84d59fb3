// LoadText of large files: UTF-8 Chinese converted into code page 936, and GBK kept as it is.
//
//   bench_loadtext [benchmark flags]    the cases below at 10 and 100 MB (linearity: compare MB/s)
//   bench_loadtext --load FILE OUT      one LoadText under 936 and a SaveText of the result to OUT; prints
//   the
//                                       seconds of LoadText and of the whole (for loadtext_vs_iconv.sh)

#include "platform/codepage.h"
#include "platform/file.h"
#include "textio/textfile.h"

#include "benchtext.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace
{
namespace fs = std::filesystem;
using brasvel::textio::LoadText;

using bench::kMB;

// A file of about `megabytes` MB in the given form, made once per run in the temporary folder.
const fs::path& CachedFile(const std::string& kind, std::size_t megabytes)
{
    static std::map<std::pair<std::string, std::size_t>, fs::path> files;
    static struct Cleanup {
        ~Cleanup()
        {
            for (const auto& [key, path] : files)
                fs::remove(path);
        }
    } cleanup;
    auto [it, fresh] = files.try_emplace({kind, megabytes});
    if (fresh) {
        it->second = fs::temp_directory_path() /
                     ("brasvel-bench-" + kind + std::to_string(megabytes) + "-" + std::to_string(::getpid()));
        std::string bytes;
        if (kind == "gbk") {
            bytes = bench::GbkText(megabytes * kMB, 6);
        } else {
            // The same prose in UTF-8 is about 1.5 times as long.
            brasvel::platform::SetAnsiCodePage(936);
            bytes = bench::GbkText(megabytes * kMB * 2 / 3, 6);
            const std::u16string wide = brasvel::platform::AnsiToWide(bytes);
            bytes.clear();
            for (const char16_t unit : wide) {
                if (unit < 0x80) {
                    bytes.push_back(static_cast<char>(unit));
                } else { // everything else here lies in the Basic Multilingual Plane, above U+07FF
                    bytes.push_back(static_cast<char>(0xE0 | unit >> 12));
                    bytes.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
                    bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
                }
            }
            if (kind == "utf8_mark")
                bytes.insert(0, "\xEF\xBB\xBF");
        }
        brasvel::platform::OutputFile out(it->second);
        out.Write(bytes.data(), bytes.size());
        out.Commit();
    }
    return it->second;
}

void BM_LoadText(benchmark::State& state, const char* kind)
{
    brasvel::platform::SetAnsiCodePage(936);
    const fs::path& file = CachedFile(kind, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadText(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(file)));
}

BENCHMARK_CAPTURE(BM_LoadText, utf8, "utf8")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadText, utf8_mark, "utf8_mark")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadText, gbk, "gbk")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
        brasvel::platform::SetAnsiCodePage(936);
        const auto begin = std::chrono::steady_clock::now();
        const brasvel::textio::Text text = LoadText(argv[2]);
        const auto loaded = std::chrono::steady_clock::now();
        brasvel::textio::SaveText(argv[3], text);
        const auto saved = std::chrono::steady_clock::now();
        std::printf("%.6f %.6f\n", std::chrono::duration<double>(loaded - begin).count(),
                    std::chrono::duration<double>(saved - begin).count());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
