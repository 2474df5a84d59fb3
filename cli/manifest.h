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
    std::string digest;    // 64 lowercase hex digits
    std::string name;      // relative to the manifest's folder
    std::int64_t line = 0; // where it stands in the manifest, from 1
};

// The line for one file, with its line break.
std::string ManifestLine(const ManifestEntry& entry);

// The entries of a manifest's content, as `sha256sum -c --strict` reads them: lines end in LF or CR LF,
// empty lines and lines that begin with '#' are skipped, blanks may lead a line, the binary mark ('*'
// before the name), uppercase digits and the tagged form "SHA256 (<name>) = <hex>" are accepted. A line
// that is none of these gives its number (from 1) in `badLine`; a manifest without entries gives 0.
std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view content, std::int64_t& badLine);

} // namespace brasvel::cli
