// The replace page's text box with large texts: set a Text of 5 and 20 MB, read it back.
// Linear scaling shows as the same time per byte at both sizes.
#include "platform/codepage.h"
#include "ui/trichedit.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

namespace
{

// A novel-like GBK text: Chinese characters, ASCII and CRLF line breaks.
std::string ChineseText(std::size_t bytes)
{
    const std::string line = "\xB5\xDA\xD2\xBB\xD5\xC2 chapter \xCC\xEC\xB5\xD8\xD0\xFE\xBB\xC6\xA3\xAC"
                             "\xD3\xEE\xD6\xE6\xBA\xE9\xBB\xC4\xA1\xA3\r\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

void SetAndRead(benchmark::State& state)
{
    brasvel::platform::SetAnsiCodePage(936);
    const std::string text = ChineseText(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        TRichEdit box;
        box.SetText(text);
        const std::string back = box.Text();
        if (back != text)
            state.SkipWithError("the text did not come back unchanged");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(SetAndRead)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
