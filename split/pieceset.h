#pragma once
// The piece files of one split, written as one unit.

#include "split/cut.h"

#include "platform/file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::split
{

// Each piece goes to a temporary file; Commit gives them all their names, and the companion file of the
// options its own, once the last is complete. Until then, and when the set is dropped on a failure or a
// cancel, the folder is as it was: earlier piece files of the same names keep their content and no
// temporary file stays.
//
// Finished pieces wait in bounded memory: without a name, held by a descriptor, as long as the process may
// open files (where temporary files need names, as on Windows, the first thousand under their numbers in one
// hidden folder beside the input); the rest one after the other in one spool without a name beside the
// input, each known by where it ends. The commit copies each of those out to a file of its own. So dropping
// a set costs little however many pieces wait, and a killed run leaves nothing or that hidden folder (made
// from the start where temporary files need names, else by the commit).
class PieceSet final : public FinishedPieces
{
public:
    // Opens the companion's target first: one that cannot be written fails before any piece is. Throws
    // FileCreateError.
    explicit PieceSet(std::string_view inputPath, const CutOptions& options = {});
    // The same, with at most `heldOpen` finished pieces waiting as files of their own.
    PieceSet(std::string_view inputPath, const CutOptions& options, std::size_t heldOpen);
    ~PieceSet() override;
    PieceSet(const PieceSet&) = delete;
    PieceSet& operator=(const PieceSet&) = delete;

    // Finishes the piece being written and starts the next. Throws FileCreateError, StreamWriteError.
    platform::OutputFile& Next();
    // Finishes the last piece, asks the options' beforeCommit (OperationCancelled when it says no), writes
    // the companion, makes sure every target takes its file and then puts every piece and the companion in
    // place. Throws StreamWriteError, FileCreateError, ContentKeptError, and what the companion's writer
    // and beforeCommit throw (nothing is in place then, except after ContentKeptError).
    void Commit();

    std::int64_t Count() const override { return m_count; }
    std::int64_t SizeOf(std::int64_t number) const override;
    std::size_t ReadAt(std::int64_t number, std::int64_t offset, char* buffer,
                       std::size_t count) const override;

private:
    enum class Writing {
        Nothing,
        Held,    // its own file, to wait as it is: by its descriptor, or under its number in the folder
        Own,     // its own file, past those: kept, or copied to the spool
        Spooled, // in the spool
    };
    // The spooled piece `number`: where it begins and ends in the spool.
    struct Range {
        std::int64_t begin;
        std::int64_t end;
    };

    // The finished current piece waits for the commit.
    void Stage();
    const std::filesystem::path& Folder();
    platform::Spool& Spool();
    platform::NativeFile Held(std::int64_t number) const;
    // Where a piece that waits as a named file of its own (or a kept one) can be read.
    std::filesystem::path ContentPathOf(std::int64_t number) const;
    std::int64_t FirstSpooled() const { return static_cast<std::int64_t>(m_held.size()) + 1; }
    Range Spooled(std::int64_t number) const;
    std::filesystem::path TargetOf(std::int64_t number) const;
    // Copies the spooled piece out to its own file and puts that in place.
    void CommitSpooled(std::int64_t number, bool exists);

    // What the pieces are named after (CutOptions::piecesName, else the input).
    std::string m_inputPath;
    int m_digits;
    std::size_t m_heldOpen;
    bool m_namedTemporaries; // temporary files get names: they are made in the folder
    std::filesystem::path m_folder;
    std::unique_ptr<platform::OutputFile> m_companion;
    std::function<void(const FinishedPieces&, platform::OutputFile&)> m_writeCompanion;
    std::function<bool(std::int64_t)> m_beforeCommit;
    std::unique_ptr<platform::OutputFile> m_current;
    Writing m_writing = Writing::Nothing;
    std::int64_t m_count = 0;
    // Pieces 1..m_held.size() by their descriptors; kNoFile for one in the folder or kept.
    std::vector<platform::NativeFile> m_held;
    std::size_t m_heldCount = 0;
    // The pieces after those: piece m_held.size() + 1 + i ends in the spool at m_spoolEnds[i] and begins
    // where the one before it ends (a kept one takes nothing).
    std::unique_ptr<platform::Spool> m_spool;
    std::vector<std::int64_t> m_spoolEnds;
    // The few pieces whose content cannot leave their OutputFile: written in place (a target with other
    // hard links), through a link, or directly.
    std::map<std::int64_t, std::unique_ptr<platform::OutputFile>> m_kept;
    bool m_committed = false;
};

} // namespace brasvel::split
