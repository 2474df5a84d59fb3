/*
 * Reads and writes checksum lines in the form sha256sum uses. ParseManifest splits the content
 * into lines, drops a trailing CR, and skips empty lines and comment lines. It hands every other
 * line to ParseLine, which strips leading blanks and a leading backslash, tries the tagged form
 * before the untagged one, unescapes the name when the backslash was there, and lowercases the
 * digest. ManifestLine writes the reverse: the untagged form with two spaces, escaping backslash,
 * LF and CR, and starting the line with a backslash only when it escaped something.
 */
#include "cli/manifest.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace brasvel::cli
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Exactly 64 hex digits in either case; ParseLine lowercases an accepted digest afterwards.
bool IsHexDigest(std::string_view text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Lowercase(std::string_view hex)
{
    std::string digest(hex);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return digest;
}

// Only a backslash followed by a backslash, n or r is known; a lone backslash at the end or any
// other escape makes the whole line invalid instead of being kept as it stands. Example: a,
// backslash, n, b gives a, LF, b.
std::optional<std::string> Unescape(std::string_view name)
{
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            plain += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

// "SHA256 (<name>) = <hex>": the name runs to the last ')' that the rest of the line follows.
std::optional<std::pair<std::string_view, std::string_view>> SplitTagged(std::string_view line)
{
    constexpr std::string_view kTag = "SHA256";
    if (line.substr(0, kTag.size()) != kTag)
        return std::nullopt;
    line.remove_prefix(kTag.size());
    if (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    // The 64 digest digits are taken from the end of the line, and what lies between '(' and them
    // must end in ") =" with optional blanks, so a name may itself hold ") ". Example: "SHA256 (a)
    // b) = <hex>" gives the name "a) b".
    if (line.size() < 64 || line.front() != '(')
        return std::nullopt;
    const std::string_view hex = line.substr(line.size() - 64);
    // Offset 1 skips the '(' and the length leaves out the 64 digits at the end.
    std::string_view rest = line.substr(1, line.size() - 65);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty() || rest.back() != '=')
        return std::nullopt;
    rest.remove_suffix(1);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty() || rest.back() != ')')
        return std::nullopt;
    rest.remove_suffix(1);
    return std::pair{hex, rest};
}

// "<hex> <mark><name>": one blank after the digits, then ' ' (text) or '*' (binary) if either.
std::optional<std::pair<std::string_view, std::string_view>> SplitUntagged(std::string_view line)
{
    // A blank must follow the 64 digits and at least one byte must come after it, so name.front()
    // below never reads an empty view. Example: "<hex> *f" and "<hex>  f" both give "f", while
    // "<hex>  *f" gives "*f". A name left empty is rejected in ParseLine.
    if (line.size() < 66 || !IsBlank(line[64]))
        return std::nullopt;
    std::string_view name = line.substr(65);
    if (name.front() == ' ' || name.front() == '*')
        name.remove_prefix(1);
    return std::pair{line.substr(0, 64), name};
}

std::optional<ManifestEntry> ParseLine(std::string_view line)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    // This is the mark ManifestLine puts before a line whose name it escaped; removing it first
    // lets the tag or the digest start the line.
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // When the tagged split fails or its digest is not hex, the same line is tried again as
    // untagged.
    auto parts = SplitTagged(line);
    if (!parts || !IsHexDigest(parts->first))
        parts = SplitUntagged(line);
    if (!parts || !IsHexDigest(parts->first))
        return std::nullopt;
    const auto [hex, name] = *parts;
    std::optional<std::string> plain = escaped ? Unescape(name) : std::string(name);
    // A name holds no NUL, and an empty one names no file.
    if (!plain || plain->empty() || plain->find('\0') != std::string::npos)
        return std::nullopt;
    return ManifestEntry{Lowercase(hex), std::move(*plain)};
}

} // namespace

std::string ManifestLine(const ManifestEntry& entry)
{
    // Only a name with a backslash, LF or CR gets the leading backslash, so every other name is
    // written exactly as it is.
    const bool escape = entry.name.find_first_of("\\\n\r") != std::string::npos;
    std::string line = escape ? "\\" : "";
    line += entry.digest;
    // The two spaces are the blank SplitUntagged requires after the digits plus the text mark, so
    // the name starts right after them.
    line += "  ";
    for (const char c : entry.name) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    return line;
}

std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view content, std::int64_t& badLine)
{
    std::vector<ManifestEntry> entries;
    std::int64_t number = 0;
    while (!content.empty()) {
        // The count also covers skipped empty and comment lines, so badLine and entry line numbers
        // match the file's own lines.
        ++number;
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // When no LF remains, end is npos: substr takes the rest of the content and all of it is
        // consumed, so a last line without a line break is still read.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        // A manifest saved on Windows ends its lines in CR LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::optional<ManifestEntry> entry = ParseLine(line);
        if (!entry) {
            badLine = number;
            return std::nullopt;
        }
        entry->line = number;
        entries.push_back(std::move(*entry));
    }
    // Empty content, or content with only empty and comment lines, fails with 0, which no real
    // line number can be, so the caller can tell it apart from a bad line.
    if (entries.empty()) {
        badLine = 0;
        return std::nullopt;
    }
    return entries;
}

} // namespace brasvel::cli
