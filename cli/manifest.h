#pragma once
// Checksum manifests in the format of sha256sum: one line per file, "<64 hex digits>  <name>", a name with a
// backslash or a line break escaped and its line begun with a backslash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::cli
{

struct ManifestEntry {
    std::string digest; // 64 lowercase hex digits
    std::string name;   // relative to the manifest's folder
};

// The line for one file, with its line break.
std::string ManifestLine(const ManifestEntry& entry);

// The entries of a manifest's content; a line that is not one gives its number (from 1) in `badLine`.
// Accepts sha256sum's binary mark ('*' before the name) and uppercase digits.
std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view content, std::int64_t& badLine);

} // namespace brasvel::cli
