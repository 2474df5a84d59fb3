#include "split/pieceset.h"

#include "split/piecename.h"

#include "platform/pathtext.h"

#include <string>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brasvel::split
{
namespace fs = std::filesystem;

PieceSet::PieceSet(std::string_view inputPath, const CutOptions& options)
    : PieceSet(inputPath, options, platform::DescriptorsForStaging())
{
}

PieceSet::PieceSet(std::string_view inputPath, const CutOptions& options, std::size_t heldOpen)
    : m_inputPath(inputPath), m_heldOpen(heldOpen), m_namedTemporaries(platform::DescriptorsForStaging() == 0)
{
    try {
        // Where temporary files have names, they are made in the folder from the start, so that a killed run
        // leaves nothing but that.
        if (m_namedTemporaries)
            Folder();
        if (options.companion) {
            m_companion = std::make_unique<platform::OutputFile>(options.companion->target, m_folder);
            m_writeCompanion = options.companion->write;
        }
    } catch (...) {
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove(m_folder, ec);
        throw;
    }
}

PieceSet::~PieceSet()
{
    for (const platform::NativeFile fd : m_held) {
        if (fd != platform::kNoFile) {
#ifndef _WIN32
            ::close(fd);
#endif
        }
    }
    m_current.reset();
    m_kept.clear();
    m_companion.reset();
    if (!m_folder.empty()) {
        // Committed, the folder is empty; dropped, it holds the pieces that waited there.
        std::error_code ec;
        if (m_committed)
            fs::remove(m_folder, ec);
        else
            fs::remove_all(m_folder, ec);
    }
}

const fs::path& PieceSet::Folder()
{
    if (m_folder.empty())
        m_folder = platform::CreateStagingFolder(platform::PathFromText(m_inputPath));
    return m_folder;
}

fs::path PieceSet::Parked(std::int64_t number) const
{
    return m_folder / std::to_string(number);
}

platform::NativeFile PieceSet::Held(std::int64_t number) const
{
    return number <= static_cast<std::int64_t>(m_held.size()) ? m_held[static_cast<std::size_t>(number - 1)]
                                                              : platform::kNoFile;
}

platform::OutputFile& PieceSet::Next()
{
    if (m_current)
        Stage();
    ++m_count;
    m_current = std::make_unique<platform::OutputFile>(PieceFileName(m_inputPath, m_count),
                                                       m_namedTemporaries ? Folder() : m_folder);
    return *m_current;
}

void PieceSet::Stage()
{
    m_current->Finish();
    std::unique_ptr<platform::OutputFile> piece = std::move(m_current);
    const std::int64_t number = m_count;
    const bool holding = m_heldCount < m_heldOpen && static_cast<std::int64_t>(m_held.size()) == number - 1;
    if (!piece->Detachable()) {
        if (holding)
            m_held.push_back(platform::kNoFile);
        m_kept.emplace(number, std::move(piece));
        return;
    }
    if (holding) {
        const platform::NativeFile fd = piece->TakeUnnamed();
        m_held.push_back(fd);
        if (fd != platform::kNoFile) {
            ++m_heldCount;
            return;
        }
        // The file system gives no files without names: the next pieces are made in the folder.
        m_namedTemporaries = true;
    }
    // The temporary file has a name, or descriptors are short: it waits in the folder under its number.
    piece->MoveTo(Folder() / std::to_string(number));
}

fs::path PieceSet::PathOf(std::int64_t number) const
{
    if (const auto kept = m_kept.find(number); kept != m_kept.end())
        return kept->second->ContentPath();
#ifndef _WIN32
    if (const platform::NativeFile fd = Held(number); fd != platform::kNoFile)
        return "/proc/self/fd/" + std::to_string(fd);
#endif
    return Parked(number);
}

void PieceSet::Commit()
{
    if (m_current)
        Stage();
    if (m_companion)
        m_writeCompanion(*this, *m_companion);

    // Nothing is put in place before every target is known to take its file: room for those written in
    // place is taken now, so that a full disk fails here. What remains possible is a failure in the burst
    // of renames and copies below (a crash, a device error, a file changed meanwhile by another program):
    // the set is then part old, part new, and the pieces not yet in place are in the folder.
    std::vector<bool> exists(static_cast<std::size_t>(m_count));
    for (std::int64_t number = 1; number <= m_count; ++number) {
        if (const auto kept = m_kept.find(number); kept != m_kept.end()) {
            kept->second->Reserve();
            continue;
        }
        const fs::path target = PieceFileName(m_inputPath, number);
        platform::CheckStaged(target);
        std::error_code ec;
        exists[static_cast<std::size_t>(number - 1)] = fs::exists(fs::symlink_status(target, ec));
    }
    if (m_companion)
        m_companion->Reserve();

    // Copies in place first: of all steps they are the ones that can still fail half way.
    for (const auto& [number, piece] : m_kept) {
        if (piece->CommitsInPlace())
            piece->Commit();
    }
    for (std::int64_t number = 1; number <= m_count; ++number) {
        if (const auto kept = m_kept.find(number); kept != m_kept.end()) {
            if (!kept->second->CommitsInPlace())
                kept->second->Commit();
            continue;
        }
        const platform::NativeFile fd = Held(number);
        if (fd != platform::kNoFile) {
            m_held[static_cast<std::size_t>(number - 1)] = platform::kNoFile;
            --m_heldCount;
        }
        // An unnamed piece needs a name to be renamed over an existing target.
        const bool needsName = fd == platform::kNoFile || exists[static_cast<std::size_t>(number - 1)];
        platform::CommitStaged(fd, needsName ? Folder() / std::to_string(number) : fs::path(),
                               PieceFileName(m_inputPath, number));
    }
    // The list of checksums last: a set interrupted before this still has the old list, which tells.
    if (m_companion)
        m_companion->Commit();
    m_committed = true;
}

} // namespace brasvel::split
