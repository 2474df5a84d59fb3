#include "textio/textfile.h"

#include "platform/file.h"
#include "textio/textsource.h"

#include <string>

namespace brasvel::textio
{

Text LoadText(const std::filesystem::path& fileName)
{
    TextSource source(fileName);
    return ReadText(source, [](TextSource& text) {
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
        return loaded;
    });
}

void SaveText(const std::filesystem::path& fileName, std::string_view text)
{
    const std::string_view content = UpToFirstNul(text);
    platform::OutputFile file(fileName);
    file.Write(content.data(), content.size());
    file.Commit();
}

std::int64_t FileSizeOf(const std::filesystem::path& fileName)
{
    return platform::InputFile(fileName).Size();
}

} // namespace brasvel::textio
