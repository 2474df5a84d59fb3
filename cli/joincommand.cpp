#include "cli/commands.h"
#include "cli/errormessage.h"
#include "cli/manifest.h"
#include "cli/messages.h"
#include "cli/piecenumbers.h"
#include "cli/sha256.h"
#include "cli/translation.h"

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
#include <memory>
#include <optional>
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
        throw UsageError(Format(_("join: {1} does not end in .sha256; name the output with -o"), {Quoted(manifest)}));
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
            Refuse(entry, _("{1}:{2}: {3} lies outside the manifest's folder; --allow-outside allows that"));
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            Refuse(entry, _("{1}:{2}: {3} is not a regular file"));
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
            Refuse(*piece.entry, _("{1}:{2}: {3} is not a regular file"));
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

    // `why`: the manifest, the line and the piece's name are {1}, {2} and {3}.
    [[noreturn]] void Refuse(const ManifestEntry& entry, const char* why) const
    {
        throw WorkFailed(Format(why, {m_manifest, std::to_string(entry.line), Quoted(entry.name)}));
    }

    std::string m_manifest;
    fs::path m_folder;
    fs::path m_realFolder;
    bool m_allowOutside;
};

// The manifest's entries. Throws WorkFailed when it lists none or has a line of another form.
std::vector<ManifestEntry> LoadManifest(const std::string& manifest)
{
    std::int64_t badLine = 0;
    auto entries = ParseManifest(ReadManifest(manifest), badLine);
    if (!entries && badLine == 0)
        throw WorkFailed(Format(_("{1}: lists no pieces"), {manifest}));
    if (!entries)
        throw WorkFailed(Format(_("{1}:{2}: not a line of the form '<SHA-256 in hex>  <file name>'"),
                                {manifest, std::to_string(badLine)}));
    return std::move(*entries);
}

// Every name is checked before any piece is read.
std::vector<Piece> Locate(const PieceRule& rule, const std::vector<ManifestEntry>& entries)
{
    std::vector<Piece> pieces;
    for (const ManifestEntry& entry : entries)
        pieces.push_back(rule.Locate(entry));
    return pieces;
}

std::int64_t TotalSize(const std::vector<fs::path>& paths)
{
    std::int64_t total = 0;
    for (const fs::path& path : paths) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        total += ec ? 0 : static_cast<std::int64_t>(size);
    }
    return total;
}

// Reads every piece and names every one that is missing or damaged; returns how many are.
std::size_t CheckPieces(const PieceRule& rule, const std::vector<Piece>& pieces, platform::Progress& progress,
                        WorkSink& sink)
{
    std::vector<std::string> bad;
    for (const Piece& piece : pieces) {
        try {
            platform::InputFile file(piece.path);
            rule.CheckOpened(piece, file);
            Sha256 digest;
            ReadBlocks(file, digest, progress, [](const char*, std::size_t) {});
            if (digest.HexDigest() != piece.entry->digest)
                bad.push_back(Format(_("{1}: the checksum does not match, the piece is damaged"), {piece.entry->name}));
        } catch (const platform::FileOpenError& e) {
            bad.push_back(piece.entry->name + ": " + ErrorMessage(e));
        } catch (const platform::StreamReadError& e) {
            bad.push_back(piece.entry->name + ": " + ErrorMessage(e));
        }
    }
    if (!bad.empty())
        sink.Line().Clear();
    for (const std::string& message : bad)
        Say(message);
    return bad.size();
}

// Checks the pieces and, only when all are intact and `output` is not empty, joins them into it: so no
// byte of a damaged piece reaches the output, not even its temporary file.
int JoinChecked(const std::vector<Piece>& pieces, const PieceRule& rule, const std::string& output,
                WorkSink& sink)
{
    std::vector<fs::path> paths;
    for (const Piece& piece : pieces)
        paths.push_back(piece.path);
    const std::int64_t total = TotalSize(paths);
    platform::Progress progress(&sink, output.empty() ? total : 2 * total);
    const std::string count = std::to_string(pieces.size());
    if (const std::size_t bad = CheckPieces(rule, pieces, progress, sink); bad > 0) {
        if (output.empty())
            throw WorkFailed(
                Format(_("{1} of {2} pieces are missing or damaged"), {std::to_string(bad), count}));
        throw WorkFailed(
            Format(_("{1} of {2} pieces are missing or damaged, nothing written"), {std::to_string(bad), count}));
    }
    if (output.empty()) {
        progress.Finish();
        return kSuccess;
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
            throw WorkFailed(
                Format(_("{1}: the piece changed while it was joined, nothing written"), {piece.entry->name}));
    }
    out.Commit();
    progress.Finish();
    return kSuccess;
}

// The pieces as they are, with nothing to check them against.
int JoinUnchecked(const std::vector<std::string>& names, const std::string& output, WorkSink& sink)
{
    std::vector<fs::path> paths;
    for (const std::string& name : names)
        paths.push_back(platform::PathFromText(name));
    platform::Progress progress(&sink, TotalSize(paths));
    platform::OutputFile out{platform::PathFromText(output)};
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
    for (const fs::path& path : paths) {
        platform::InputFile file(path);
        while (const std::size_t got = file.Read(block.get(), kBlock)) {
            out.Write(block.get(), got);
            progress.Add(static_cast<std::int64_t>(got));
        }
    }
    out.Commit();
    progress.Finish();
    return kSuccess;
}

// Join from the first piece: the set is what exists from it on; a manifest beside it, named after the base,
// must list exactly those pieces.
int JoinFromFirstPiece(const Request& request, const PieceName& first, WorkSink& sink)
{
    if (first.number != 1)
        throw UsageError(Format(_("join: {1} is piece {2}; give the first piece, {3}"),
                                {Quoted(request.file), std::to_string(first.number), Quoted(first.Of(1))}));
    const std::vector<std::string> names = FindPieces(first);
    if (names.empty()) {
        // Tells why, with the system's reason.
        platform::InputFile{platform::PathFromText(request.file)};
        throw WorkFailed(Format(_("{1}: no such piece"), {Quoted(request.file)}));
    }
    if (!request.quiet) {
        Say(Format(_("{1}: pieces found: {2}, up to {3}"),
                   {first.base, std::to_string(names.size()), Quoted(names.back())}));
        // Most likely a piece was lost: the set ends at the gap, but the user should know.
        if (const auto after = PieceAfterGap(first, static_cast<std::int64_t>(names.size())))
            Say(Format(_("warning: {1} is missing, so {2} and what follows it are not joined"),
                       {Quoted(first.Of(static_cast<std::int64_t>(names.size()) + 1)), Quoted(*after)}));
    }
    const std::string output = request.check            ? std::string()
                               : request.output.empty() ? first.base
                                                        : request.output;
    const std::string manifest = first.base + std::string(kSuffix);
    std::error_code ec;
    if (!fs::exists(platform::PathFromText(manifest), ec)) {
        if (request.check)
            throw WorkFailed(Format(_("{1}: no {2} beside the pieces, nothing to check them against"),
                                    {first.base, Quoted(manifest)}));
        return JoinUnchecked(names, output, sink);
    }
    const std::vector<ManifestEntry> entries = LoadManifest(manifest);
    const PieceRule rule(manifest, request.allowOutside);
    const std::vector<Piece> pieces = Locate(rule, entries);
    if (pieces.size() != names.size())
        throw WorkFailed(Format(_("{1} lists {2} pieces, but {3} were found"),
                                {manifest, std::to_string(pieces.size()), std::to_string(names.size())}));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!fs::equivalent(pieces[i].path, platform::PathFromText(names[i]), ec))
            throw WorkFailed(Format(_("{1}:{2}: lists {3} where {4} was found"),
                                    {manifest, std::to_string(pieces[i].entry->line),
                                     Quoted(pieces[i].entry->name), Quoted(names[i])}));
    }
    return JoinChecked(pieces, rule, output, sink);
}

} // namespace

int RunJoin(const Request& request, WorkSink& sink)
{
    const std::string& manifest = request.file;
    const bool named = manifest.size() > kSuffix.size() &&
                       manifest.compare(manifest.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
    if (!named) {
        if (const std::optional<PieceName> first = ParsePieceName(manifest))
            return JoinFromFirstPiece(request, *first, sink);
    }
    const std::string output = request.check            ? std::string()
                               : request.output.empty() ? DefaultOutput(manifest)
                                                        : request.output;
    const std::vector<ManifestEntry> entries = LoadManifest(manifest);
    const PieceRule rule(manifest, request.allowOutside);
    return JoinChecked(Locate(rule, entries), rule, output, sink);
}

} // namespace brasvel::cli
