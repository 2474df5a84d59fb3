#include "cli/manifest.h"

#include <algorithm>
#include <cctype>

namespace brasvel::cli
{

namespace
{

bool IsHexDigest(std::string_view text)
{
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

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

std::optional<ManifestEntry> ParseLine(std::string_view line)
{
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    if (line.size() < 67 || !IsHexDigest(line.substr(0, 64)) || line[64] != ' ' ||
        (line[65] != ' ' && line[65] != '*'))
        return std::nullopt;
    std::string digest(line.substr(0, 64));
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string_view name = line.substr(66);
    if (!escaped)
        return ManifestEntry{std::move(digest), std::string(name)};
    std::optional<std::string> plain = Unescape(name);
    if (!plain || plain->empty())
        return std::nullopt;
    return ManifestEntry{std::move(digest), std::move(*plain)};
}

} // namespace

std::string ManifestLine(const ManifestEntry& entry)
{
    const bool escape = entry.name.find_first_of("\\\n\r") != std::string::npos;
    std::string line = escape ? "\\" : "";
    line += entry.digest;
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
        ++number;
        const std::size_t end = content.find('\n');
        const std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        std::optional<ManifestEntry> entry = ParseLine(line);
        if (!entry) {
            badLine = number;
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    if (entries.empty()) {
        badLine = 1;
        return std::nullopt;
    }
    return entries;
}

} // namespace brasvel::cli
