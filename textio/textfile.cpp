#include "textio/textfile.h"

#include "platform/file.h"
#include "textio/textsource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brasvel::textio
{

Text LoadText(const std::filesystem::path& fileName, platform::ProgressSink* sink)
{
    platform::Progress progress(sink, 0);
    TextSource source(fileName, &progress);
    progress.SetTotal(source.FileSize());
    return ReadText(source, [&progress](TextSource& text) {
        // A character seldom takes more bytes in an ANSI code page than in the file (only the odd last byte
        // of a UTF-16 file may), so the bytes after the mark are nearly always room enough.
        Text loaded(static_cast<std::size_t>(text.FileBytesLength()) + 16, '\0');
        std::size_t used = 0;
        for (;;) {
            if (used == loaded.size())
                loaded.resize(loaded.size() + loaded.size() / 8);
            const std::size_t got = text.Read(loaded.data() + used, loaded.size() - used);
            if (got == 0)
                break;
            used += got;
        }
        loaded.resize(used);
        progress.Finish();
        return loaded;
    });
}

void SaveText(const std::filesystem::path& fileName, std::string_view text, platform::ProgressSink* sink)
{
    platform::Progress progress(sink, static_cast<std::int64_t>(text.size()));
    platform::OutputFile file(fileName);
    constexpr std::size_t kStep = std::size_t{16} << 20;
    for (std::size_t at = 0; at < text.size(); at += kStep) {
        const std::size_t count = std::min(kStep, text.size() - at);
        file.Write(text.data() + at, count);
        progress.Tell(static_cast<std::int64_t>(at + count));
    }
    file.Commit();
    progress.Finish();
}

void ConvertFile(const std::filesystem::path& fileName, const std::filesystem::path& target,
                 platform::ProgressSink* sink)
{
    platform::Progress progress(sink, 0);
    TextSource source(fileName, &progress);
    progress.SetTotal(source.FileSize());
    ReadText(source, [&](TextSource& text) {
        platform::OutputFile file(target);
        if (text.IsFileBytes()) {
            progress.Tell(text.TextStart());
            platform::CopyBytesAt(text.File(), text.TextStart(), file, text.FileBytesLength(), &progress);
        } else {
            // What a pipe got cannot be taken back: a pass that writes nothing finds first whether the file
            // converts to its end, and tells the losses.
            if (file.ContentPath().empty())
                text.Length();
            std::vector<char> block(text.BlockSize());
            while (const std::size_t got = text.Read(block.data(), block.size()))
                file.Write(block.data(), got);
        }
        file.Commit();
        return 0;
    });
    progress.Finish();
}

std::int64_t FileSizeOf(const std::filesystem::path& fileName)
{
    return platform::InputFile(fileName).Size();
}

} // namespace brasvel::textio
