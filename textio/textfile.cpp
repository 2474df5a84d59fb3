#include "textio/textfile.h"

#include "platform/codepage.h"
#include "platform/file.h"

#include <string>

namespace brasvel::textio
{

using platform::InputFile;

RawText ReadFileRaw(const std::filesystem::path& fileName)
{
    InputFile file(fileName);
    RawText raw;
    unsigned char head[3] = {};
    const std::size_t got = file.Read(reinterpret_cast<char*>(head), 3);
    std::int64_t markLength = 0;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        raw.encoding = teUtf16;
        markLength = 2;
    } else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        raw.encoding = teUtf8;
        markLength = 3;
    }
    file.Seek(markLength);
    const std::int64_t size = file.Size();
    const std::int64_t count = size > markLength ? size - markLength : 0;
    raw.bytes.resize(static_cast<std::size_t>(count));
    file.ReadExact(raw.bytes.data(), raw.bytes.size());
    return raw;
}

namespace
{

Text DecodeUtf16(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return platform::WideToAnsi(units);
}

} // namespace

Text DecodeText(RawText raw)
{
    if (raw.encoding == teUtf16)
        return DecodeUtf16(raw.bytes);
    Text converted;
    // Text in the ANSI page that happens to be well-formed UTF-8 (plain ASCII, mostly) converts to itself.
    if (!raw.bytes.empty() && platform::Utf8ToAnsi(raw.bytes, converted))
        return converted;
    return std::move(raw.bytes);
}

Text LoadText(const std::filesystem::path& fileName)
{
    return DecodeText(ReadFileRaw(fileName));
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
    return InputFile(fileName).Size();
}

} // namespace brasvel::textio
