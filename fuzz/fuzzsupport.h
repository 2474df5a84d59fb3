#pragma once
// Shared by the fuzz targets: parameters read from the front of the fuzzer's bytes, a lead-byte walk
// to judge the core against, and a check that stops the run with the values that broke a property.

#include "platform/codepage.h"
#include "textio/text.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brasvel::fuzz
{

// The fuzzer's bytes, taken from the front: parameters first, the text (the rest) last.
class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

    // The next byte, 0 once the input is used up.
    unsigned Byte()
    {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<unsigned char>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    // The next `count` bytes, fewer at the end.
    std::string_view Bytes(std::size_t count)
    {
        const std::string_view taken = m_rest.substr(0, count);
        m_rest.remove_prefix(taken.size());
        return taken;
    }

    std::string_view Rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// Selects code page 936 or 1252 by the low bit of `choice`.
inline unsigned SelectCodePage(unsigned choice)
{
    const unsigned page = (choice & 1) ? 1252 : 936;
    platform::SetAnsiCodePage(page);
    return page;
}

inline std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

using Shown = std::initializer_list<std::pair<const char*, std::string>>;

// A broken property: prints it with the values that show it and aborts, which libFuzzer reports as a crash
// and saves the input under its artifact prefix.
[[noreturn]] inline void Fail(const char* property, Shown shown)
{
    std::fprintf(stderr, "\n*** property broken: %s (code page %u)\n", property, platform::AnsiCodePage());
    for (const auto& [name, value] : shown)
        std::fprintf(stderr, "    %s: %s\n", name, value.c_str());
    std::abort();
}

// Checks a property; the values shown on failure ({"name", string}, ...) are worked out only then.
#define FUZZ_CHECK(holds, property, ...)                                                                     \
    do {                                                                                                     \
        if (!(holds))                                                                                        \
            ::brasvel::fuzz::Fail(property, {__VA_ARGS__});                                                  \
    } while (false)

// The kind of every byte by walking the string from its start: a byte of the lead-byte set opens a
// double-byte character whose second byte is the next one, whatever it is. An independent statement of
// the lead-byte test, which the core answers by counting back instead.
inline std::vector<textio::ByteKind> KindsByWalking(std::string_view bytes)
{
    std::vector<textio::ByteKind> kinds(bytes.size(), textio::ByteKind::Single);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (platform::IsLeadByte(static_cast<unsigned char>(bytes[i]))) {
            kinds[i] = textio::ByteKind::Lead;
            if (i + 1 < bytes.size())
                kinds[++i] = textio::ByteKind::Trail;
        }
    }
    return kinds;
}

// Whether `needle` occurs at `position`, compared byte by byte.
inline bool OccursAt(std::string_view text, std::string_view needle, std::size_t position)
{
    return position <= text.size() && text.size() - position >= needle.size() &&
           text.compare(position, needle.size(), needle) == 0;
}

// The first occurrence at or after `from` that does not begin on a second byte by `kinds`, or npos.
inline std::size_t NaiveFindOnCharacter(std::string_view text, const std::vector<textio::ByteKind>& kinds,
                                        std::string_view needle, std::size_t from)
{
    if (needle.empty())
        return std::string_view::npos;
    for (std::size_t p = from; p + needle.size() <= text.size(); ++p)
        if (kinds[p] != textio::ByteKind::Trail && OccursAt(text, needle, p))
            return p;
    return std::string_view::npos;
}

// A private folder for the run's files, left behind on purpose: a run ends by exit or abort.
class Folder
{
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brasvel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_path = pattern;
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Writes `bytes` as the whole file `name` and returns its path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const
    {
        const std::filesystem::path path = m_path / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Empties the folder.
    void Clear() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace brasvel::fuzz
