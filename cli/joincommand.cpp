#include "cli/commands.h"
#include "cli/manifest.h"
#include "cli/messages.h"
#include "cli/sha256.h"

#include "platform/file.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "textio/textfile.h"

#include <filesystem>
#include <system_error>

namespace brasvel::cli
{

namespace
{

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

} // namespace

int RunJoin(const Request& request, WorkSink& sink)
{
    const std::string& manifest = request.file;
    const std::string output = request.output.empty() ? DefaultOutput(manifest) : request.output;
    std::int64_t badLine = 0;
    const auto entries = ParseManifest(ReadManifest(manifest), badLine);
    if (!entries)
        throw WorkFailed(manifest + ":" + std::to_string(badLine) +
                         ": not a line of the form '<SHA-256 in hex>  <file name>'");
    const std::filesystem::path folder = platform::PathFromText(manifest).parent_path();

    std::int64_t total = 0;
    for (const ManifestEntry& entry : *entries) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(folder / platform::PathFromText(entry.name), ec);
        total += ec ? 0 : static_cast<std::int64_t>(size);
    }
    platform::Progress progress(&sink, total);
    platform::OutputFile out{platform::PathFromText(output)};
    // Every piece is checked, so that every bad one is named; the output is written only while all are good.
    std::vector<std::string> bad;
    for (const ManifestEntry& entry : *entries) {
        try {
            platform::InputFile piece(folder / platform::PathFromText(entry.name));
            Sha256 digest;
            ReadBlocks(piece, digest, progress, [&](const char* data, std::size_t size) {
                if (bad.empty())
                    out.Write(data, size);
            });
            if (digest.HexDigest() != entry.digest)
                bad.push_back(entry.name + ": the checksum does not match, the piece is damaged");
        } catch (const platform::FileOpenError& e) {
            bad.push_back(entry.name + ": " + ErrorText(e.what()));
        } catch (const platform::StreamReadError& e) {
            bad.push_back(entry.name + ": " + ErrorText(e.what()));
        }
    }
    if (!bad.empty()) {
        sink.Line().Clear();
        for (const std::string& message : bad)
            Say(message);
        throw WorkFailed(std::to_string(bad.size()) + " of " + std::to_string(entries->size()) +
                         " pieces are missing or damaged, nothing written");
    }
    out.Commit();
    progress.Finish();
    return kSuccess;
}

} // namespace brasvel::cli
