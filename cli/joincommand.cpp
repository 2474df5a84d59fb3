#include "cli/commands.h"
#include "cli/manifest.h"
#include "cli/messages.h"
#include "cli/sha256.h"

#include "platform/file.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "textio/textfile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace brasvel::cli
{

namespace
{
namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".sha256";

std::string DefaultOutput(const std::string& manifest)
{
    if (manifest.size() <= kSuffix.size() ||
        manifest.compare(manifest.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        throw UsageError("join: " + Quoted(manifest) + " does not end in .sha256; name the output with -o");
    return manifest.substr(0, manifest.size() - kSuffix.size());
}

std::string ReadManifest(const std::string& manifest)
{
    platform::InputFile file{platform::PathFromText(manifest)};
    std::string content(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadExact(content.data(), content.size());
    return content;
}

struct Piece {
    const ManifestEntry* entry;
    fs::path path;
};

// Where a manifest's pieces may be: its own folder and below, unless the user allows any place.
class PieceRule
{
public:
    PieceRule(const std::string& manifest, bool allowOutside)
        : m_manifest(manifest), m_folder(platform::PathFromText(manifest).parent_path()),
          m_allowOutside(allowOutside)
    {
        std::error_code ec;
        m_realFolder = fs::canonical(m_folder.empty() ? fs::path(".") : m_folder, ec);
    }

    // The piece's path, or WorkFailed naming its line when it lies outside or is no regular file. Reads
    // nothing: a missing or unreadable piece is left for the open to report.
    Piece Locate(const ManifestEntry& entry) const
    {
        const fs::path name = platform::PathFromText(entry.name);
        const fs::path path = m_folder / name;
        if (!m_allowOutside && !Inside(name, path))
            Refuse(entry, "lies outside the manifest's folder; --allow-outside allows that");
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            Refuse(entry, "is not a regular file");
        return {&entry, path};
    }

    // Checks that what was opened is a regular file, in case the name changed since Locate. Throws
    // WorkFailed.
    void CheckOpened(const Piece& piece, const platform::InputFile& file) const
    {
#ifdef _WIN32
        const bool regular = ::GetFileType(file.Descriptor()) == FILE_TYPE_DISK;
#else
        struct stat st {
        };
        const bool regular = ::fstat(file.Descriptor(), &st) == 0 && S_ISREG(st.st_mode);
#endif
        if (!regular)
            Refuse(*piece.entry, "is not a regular file");
    }

private:
    bool Inside(const fs::path& name, const fs::path& path) const
    {
        if (name.has_root_name() || name.has_root_directory())
            return false;
        const fs::path normal = name.lexically_normal();
        if (!normal.empty() && *normal.begin() == "..")
            return false;
        // Symbolic links on the way may still lead elsewhere: compare where the name really leads.
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec);
        // A missing piece stays inside if its folder is; the open reports it.
        const fs::path real = ec ? fs::path() : fs::weakly_canonical(absolute, ec);
        if (ec || m_realFolder.empty())
            return false;
        return std::mismatch(m_realFolder.begin(), m_realFolder.end(), real.begin(), real.end()).first ==
               m_realFolder.end();
    }

    [[noreturn]] void Refuse(const ManifestEntry& entry, const std::string& why) const
    {
        throw WorkFailed(m_manifest + ":" + std::to_string(entry.line) + ": " + Quoted(entry.name) + " " +
                         why);
    }

    std::string m_manifest;
    fs::path m_folder;
    fs::path m_realFolder;
    bool m_allowOutside;
};

} // namespace

int RunJoin(const Request& request, WorkSink& sink)
{
    const std::string& manifest = request.file;
    const std::string output = request.output.empty() ? DefaultOutput(manifest) : request.output;
    std::int64_t badLine = 0;
    const auto entries = ParseManifest(ReadManifest(manifest), badLine);
    if (!entries && badLine == 0)
        throw WorkFailed(manifest + ": lists no pieces");
    if (!entries)
        throw WorkFailed(manifest + ":" + std::to_string(badLine) +
                         ": not a line of the form '<SHA-256 in hex>  <file name>'");

    // Every name is checked before any piece is read.
    const PieceRule rule(manifest, request.allowOutside);
    std::vector<Piece> pieces;
    std::int64_t total = 0;
    for (const ManifestEntry& entry : *entries) {
        pieces.push_back(rule.Locate(entry));
        std::error_code ec;
        const auto size = fs::file_size(pieces.back().path, ec);
        total += ec ? 0 : static_cast<std::int64_t>(size);
    }
    // Read twice: once to check every piece, naming every bad one, and once to copy; so no byte of a
    // damaged piece reaches the output, not even its temporary file.
    platform::Progress progress(&sink, 2 * total);
    std::vector<std::string> bad;
    for (const Piece& piece : pieces) {
        try {
            platform::InputFile file(piece.path);
            rule.CheckOpened(piece, file);
            Sha256 digest;
            ReadBlocks(file, digest, progress, [](const char*, std::size_t) {});
            if (digest.HexDigest() != piece.entry->digest)
                bad.push_back(piece.entry->name + ": the checksum does not match, the piece is damaged");
        } catch (const platform::FileOpenError& e) {
            bad.push_back(piece.entry->name + ": " + ErrorText(e.what()));
        } catch (const platform::StreamReadError& e) {
            bad.push_back(piece.entry->name + ": " + ErrorText(e.what()));
        }
    }
    if (!bad.empty()) {
        sink.Line().Clear();
        for (const std::string& message : bad)
            Say(message);
        throw WorkFailed(std::to_string(bad.size()) + " of " + std::to_string(entries->size()) +
                         " pieces are missing or damaged, nothing written");
    }

    platform::OutputFile out{platform::PathFromText(output)};
    for (const Piece& piece : pieces) {
        platform::InputFile file(piece.path);
        rule.CheckOpened(piece, file);
        // Checked again as it is copied: a piece changed since it was checked fails the join.
        Sha256 digest;
        ReadBlocks(file, digest, progress,
                   [&](const char* data, std::size_t size) { out.Write(data, size); });
        if (digest.HexDigest() != piece.entry->digest)
            throw WorkFailed(piece.entry->name + ": the piece changed while it was joined, nothing written");
    }
    out.Commit();
    progress.Finish();
    return kSuccess;
}

} // namespace brasvel::cli
