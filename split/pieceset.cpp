#include "split/pieceset.h"

#include "split/piecename.h"

#include "platform/pathtext.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brasvel::split
{
namespace fs = std::filesystem;

namespace
{

// Where temporary files have names, so many pieces wait as files of their own in the folder (a big piece is
// not copied twice), and a drop still removes them quickly; the spool takes the rest.
constexpr std::size_t kNamedAtMost = 1000;

} // namespace

PieceSet::PieceSet(std::string_view inputPath, const CutOptions& options)
    : PieceSet(inputPath, options,
               platform::DescriptorsForStaging() > 0 ? platform::DescriptorsForStaging() : kNamedAtMost)
{
}

PieceSet::PieceSet(std::string_view inputPath, const CutOptions& options, std::size_t heldOpen)
    : m_inputPath(options.piecesName.value_or(std::string(inputPath))), m_digits(options.digits),
      m_heldOpen(heldOpen), m_namedTemporaries(platform::DescriptorsForStaging() == 0)
{
    m_beforeCommit = options.beforeCommit;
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
    m_spool.reset();
    if (!m_folder.empty()) {
        // Committed, the folder is empty; dropped, it may hold temporary files that have names.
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

platform::Spool& PieceSet::Spool()
{
    if (!m_spool) {
        fs::path beside = platform::PathFromText(m_inputPath).parent_path();
        if (beside.empty())
            beside = ".";
        m_spool = std::make_unique<platform::Spool>(m_namedTemporaries ? Folder() : beside);
    }
    return *m_spool;
}

platform::NativeFile PieceSet::Held(std::int64_t number) const
{
    return number <= static_cast<std::int64_t>(m_held.size()) ? m_held[static_cast<std::size_t>(number - 1)]
                                                              : platform::kNoFile;
}

PieceSet::Range PieceSet::Spooled(std::int64_t number) const
{
    const auto index = static_cast<std::size_t>(number - 1) - m_held.size();
    return {index == 0 ? 0 : m_spoolEnds[index - 1], m_spoolEnds[index]};
}

fs::path PieceSet::TargetOf(std::int64_t number) const
{
    return PieceFileName(m_inputPath, number, m_digits);
}

platform::OutputFile& PieceSet::Next()
{
    if (m_writing != Writing::Nothing)
        Stage();
    ++m_count;
    const fs::path target = TargetOf(m_count);
    if (m_spoolEnds.empty() &&
        m_heldCount < (m_namedTemporaries ? std::min(m_heldOpen, kNamedAtMost) : m_heldOpen)) {
        m_current = std::make_unique<platform::OutputFile>(target, m_namedTemporaries ? Folder() : m_folder);
        m_writing = Writing::Held;
        return *m_current;
    }
    if (Spool().Takes(target)) {
        m_writing = Writing::Spooled;
        return m_spool->Writer(target);
    }
    m_current = std::make_unique<platform::OutputFile>(target, m_namedTemporaries ? Folder() : m_folder);
    m_writing = Writing::Own;
    return *m_current;
}

void PieceSet::Stage()
{
    const Writing writing = std::exchange(m_writing, Writing::Nothing);
    if (writing == Writing::Spooled) {
        m_spoolEnds.push_back(m_spool->End());
        return;
    }
    m_current->Finish();
    std::unique_ptr<platform::OutputFile> piece = std::move(m_current);
    const std::int64_t number = m_count;
    if (!piece->Detachable()) {
        if (writing == Writing::Held)
            m_held.push_back(platform::kNoFile);
        else
            m_spoolEnds.push_back(m_spool ? m_spool->End() : 0);
        m_kept.emplace(number, std::move(piece));
        return;
    }
    if (writing == Writing::Held) {
        const platform::NativeFile fd = m_namedTemporaries ? platform::kNoFile : piece->TakeUnnamed();
        if (fd == platform::kNoFile) {
            // Temporary files need names (descriptors are short, or the file system gives no files without
            // names): it waits in the folder under its number.
            m_namedTemporaries = true;
            piece->MoveTo(Folder() / std::to_string(number));
        }
        m_held.push_back(fd);
        ++m_heldCount;
        return;
    }
    // Past those that wait on their own, a piece written to a file of its own goes to the spool.
    platform::InputFile content(piece->ContentPath());
    platform::CopyBytes(content, Spool().Writer(TargetOf(number)), content.Size());
    m_spoolEnds.push_back(m_spool->End());
}

fs::path PieceSet::ContentPathOf(std::int64_t number) const
{
    if (const auto kept = m_kept.find(number); kept != m_kept.end())
        return kept->second->ContentPath();
    return m_folder / std::to_string(number);
}

std::int64_t PieceSet::SizeOf(std::int64_t number) const
{
    if (const platform::NativeFile fd = Held(number); fd != platform::kNoFile)
        return platform::StagedSize(fd);
    if (number < FirstSpooled() || m_kept.contains(number))
        return platform::InputFile(ContentPathOf(number)).Size();
    const Range range = Spooled(number);
    return range.end - range.begin;
}

std::size_t PieceSet::ReadAt(std::int64_t number, std::int64_t offset, char* buffer, std::size_t count) const
{
    if (const platform::NativeFile fd = Held(number); fd != platform::kNoFile)
        return platform::ReadStaged(fd, offset, buffer, count);
    if (number < FirstSpooled() || m_kept.contains(number))
        return platform::InputFile(ContentPathOf(number)).ReadAt(offset, buffer, count);
    const Range range = Spooled(number);
    if (offset >= range.end - range.begin)
        return 0;
    return m_spool->ReadAt(range.begin + offset, buffer,
                           static_cast<std::size_t>(std::min<std::int64_t>(
                               static_cast<std::int64_t>(count), range.end - range.begin - offset)));
}

void PieceSet::CommitSpooled(std::int64_t number, bool exists)
{
    const fs::path target = TargetOf(number);
    const Range range = Spooled(number);
    platform::OutputFile piece(target, Folder());
    m_spool->CopyTo(range.begin, range.end - range.begin, piece);
    piece.Finish();
    const platform::NativeFile fd = piece.Detachable() ? piece.TakeUnnamed() : platform::kNoFile;
    if (fd == platform::kNoFile)
        piece.Commit();
    else
        platform::CommitStaged(fd, exists ? Folder() / std::to_string(number) : fs::path(), target);
}

void PieceSet::Commit()
{
    if (m_writing != Writing::Nothing)
        Stage();
    // Asked before the companion is written: a list of checksums reads every piece.
    if (m_beforeCommit && !m_beforeCommit(m_count))
        throw platform::OperationCancelled();
    if (m_companion)
        m_writeCompanion(*this, *m_companion);

    // Nothing is put in place before every target is known to take its file: room for those written in
    // place is taken now, and room for the copies out of the spool is asked for, so that a full disk fails
    // here. What remains possible is a failure in the burst of renames and copies below (a crash, a device
    // error, a file changed or a disk filled meanwhile by another program): the set is then part old, part
    // new.
    const std::int64_t firstSpooled = FirstSpooled();
    std::vector<bool> exists(static_cast<std::size_t>(m_count));
    std::int64_t spoolExcess = 0;
    std::int64_t largest = 0;
    std::int64_t newFiles = 0;
    for (std::int64_t number = 1; number <= m_count; ++number) {
        if (const auto kept = m_kept.find(number); kept != m_kept.end()) {
            kept->second->Reserve();
            continue;
        }
        const bool existing = platform::CheckStaged(TargetOf(number));
        exists[static_cast<std::size_t>(number - 1)] = existing;
        if (number >= firstSpooled) {
            const Range range = Spooled(number);
            spoolExcess += m_spool->RoomFor(range.end - range.begin) - (range.end - range.begin);
            largest = std::max(largest, range.end - range.begin);
            newFiles += existing ? 0 : 1;
        }
    }
    if (m_companion)
        m_companion->Reserve();
    // Copied out last first, each piece's bytes leave the spool behind it (a step at a time): the disk
    // needs the set once, plus what its files take beyond their bytes, plus one piece and one step.
    constexpr std::int64_t kGiveBackStep = std::int64_t{64} << 20;
    if (m_spool && firstSpooled <= m_count)
        m_spool->CheckRoom(spoolExcess + m_spool->RoomFor(largest) + std::min(kGiveBackStep, m_spool->End()),
                           newFiles + 1, TargetOf(firstSpooled));

    // Copies in place first: of all steps they are the ones that can still fail half way.
    for (const auto& [number, piece] : m_kept) {
        if (piece->CommitsInPlace())
            piece->Commit();
    }
    // The last first, so that the spool shrinks as its pieces leave it.
    std::int64_t spoolKept = m_spool ? m_spool->End() : 0;
    for (std::int64_t number = m_count; number >= 1; --number) {
        if (const auto kept = m_kept.find(number); kept != m_kept.end()) {
            if (!kept->second->CommitsInPlace())
                kept->second->Commit();
            continue;
        }
        if (number >= firstSpooled) {
            CommitSpooled(number, exists[static_cast<std::size_t>(number - 1)]);
            if (const std::int64_t begin = Spooled(number).begin; spoolKept - begin >= kGiveBackStep) {
                m_spool->Truncate(begin);
                spoolKept = begin;
            }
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
                               TargetOf(number));
    }
    // The list of checksums last: a set interrupted before this still has the old list, which tells.
    if (m_companion)
        m_companion->Commit();
    m_committed = true;
}

} // namespace brasvel::split
