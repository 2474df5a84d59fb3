#pragma once
// File services: reading an existing file, and writing a file safely.

#include "platform/progress.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace brasvel::platform
{

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void*;
inline NativeFile const kNoFile = reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1));
#else
using NativeFile = int;
constexpr NativeFile kNoFile = -1;
#endif

// An existing file opened for reading; others may go on reading and writing it.
class InputFile
{
public:
    // Throws FileOpenError (a directory counts as not openable).
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::int64_t Size() const;
    void Seek(std::int64_t position);
    // Reads up to `count` bytes, fewer only at the end of the file. Throws StreamReadError on a device error.
    std::size_t Read(char* buffer, std::size_t count);
    // Reads exactly `count` bytes or throws StreamReadError.
    void ReadExact(char* buffer, std::size_t count);
    // Reads up to `count` bytes from `offset` without moving the position; fewer only at the end.
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t count) const;
    NativeFile Descriptor() const { return m_fd; }

    // Standard input, to be read front to back with Read (a pipe has no size and no offsets). Throws
    // FileOpenError.
    static std::unique_ptr<InputFile> StandardInput();

private:
    // Takes over `file`.
    explicit InputFile(NativeFile file) : m_fd(file) {}

#ifdef _WIN32
    NativeFile m_fd;
    std::int64_t m_position = 0; // every read names its offset, so that reads at an offset may overlap
#else
    int m_fd = -1;
#endif
};

// A file written safely: the bytes go to a temporary file in the target's folder that replaces the target
// only on Commit; where the file system allows, that file has no name until then, so not even a killed
// process leaves it behind (on Windows it has a name ".brasvel-XXXXXX", and the replaced file's attributes
// and permissions go to the new one). Destroying it uncommitted leaves the target as it was and no temporary
// file. A target reached through symbolic links is written where they lead (on POSIX). A device (NUL) or a
// pipe is written directly. A target with other hard links, or one the user may write but not replace (a
// folder that takes no new names, another user's file in a sticky folder, a file mounted on its own), gets
// the complete new content copied into it in place on Commit.
class OutputFile
{
public:
    // Throws FileCreateError when the target cannot be created or replaced (missing folder, read-only file,
    // a directory, a name the system rejects, a pipe nobody reads, a link planted by another user).
    // A temporary file that needs a name gets it in `temporaryFolder` when one is given (it must be on the
    // target's file system), else in the target's folder.
    explicit OutputFile(const std::filesystem::path& target,
                        const std::filesystem::path& temporaryFolder = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all bytes or throws StreamWriteError.
    void Write(const char* data, std::size_t count);
    // Ends the writing and reports a failed write or close. The bytes stay in the temporary file until
    // Commit; one without a name keeps its descriptor, all others are closed. Throws StreamWriteError.
    void Finish();
    // For runs that hold many finished files until one common commit (see StagedFile). Whether the finished
    // content may leave this object: an ordinary file to be renamed over its target, which is the name given.
    bool Detachable() const;
    // Of a Detachable file: its descriptor when the temporary file has no name (the object forgets it),
    // else kNoFile and nothing changes.
    NativeFile TakeUnnamed();
    // Of a Detachable file: gives the temporary file the name `to` (new, in the folder of the temporary file
    // or of the target) and forgets it. Throws StreamWriteError.
    void MoveTo(const std::filesystem::path& to);
    // A name under which the finished content can be read before Commit; empty for a file written directly.
    std::filesystem::path ContentPath() const;
    // Before a commit of several files: makes sure now that Commit will find room and a writable target, so
    // that a set fails before any of it is put in place. Throws FileCreateError, StreamWriteError.
    void Reserve();
    // Whether Commit copies into the target in place (the one kind of commit that can fail half way).
    bool CommitsInPlace() const;
    // Finishes if not yet done and puts the written bytes in place of the target. Throws StreamWriteError,
    // FileCreateError, or ContentKeptError when copying into the target in place failed half way.
    void Commit();
    NativeFile Descriptor() const { return m_fd; }

private:
    friend class Spool;
    // Writes straight to `file`, which it takes over, naming `name` in its messages: a spool's writer.
    OutputFile(NativeFile file, const std::filesystem::path& name);

#ifdef _WIN32
    void Close();

    std::filesystem::path m_requested; // the name the caller gave, for messages
    std::wstring m_target;             // the system's full name of the target
    std::wstring m_temporary;          // the temporary file's full name; empty once it is gone
    NativeFile m_fd;
    bool m_direct = false;
    bool m_existed = false;
    bool m_finished = false;
    bool m_failed = false;
#else
    enum class Mode { Replace, InPlace, Direct };

    int OpenTemporary(const std::filesystem::path& folder, mode_t mode);
    // Links the temporary file without a name under a hidden one, keeping its descriptor. 0 or an errno
    // value.
    int GiveHiddenName();
    // Puts the temporary file at the target's name. 0 or an errno value.
    int Rename();
    void CopyInPlace();
    void CloseTemporary();
    int OpenTarget();

    std::filesystem::path m_requested; // the name the caller gave, for messages
    std::filesystem::path m_target;    // where the bytes go, links followed
    std::filesystem::path m_folder;    // the temporary file's folder
    std::filesystem::path m_temporary; // the temporary file's name; empty while it has none
    Mode m_mode = Mode::Replace;
    int m_fd = -1;
    std::optional<struct stat> m_replaced; // the replaced file's owner and mode, for the new one
    std::filesystem::path m_namedFolder;   // where a temporary file that needs a name goes
    int m_reserved = -1;                   // the target opened for writing in place, its room taken
    bool m_existed = false;
    bool m_unnamed = false;
    bool m_finished = false;
    bool m_failed = false;
#endif
};

// The finished content of one file of a set, out of its OutputFile: an open descriptor of a file without a
// name (POSIX), or a file under a name of its own in the set's hidden folder. The set keeps these in
// bounded memory and commits them with CommitStaged.
//
// Before anything is put in place, CheckStaged tells whether the target is still one that the staged file
// can be renamed over, and whether it exists. Throws FileCreateError.
bool CheckStaged(const std::filesystem::path& target);
// The size of a staged file held by its descriptor, and up to `count` of its bytes from `offset` (fewer only
// at its end). Throws StreamReadError.
std::int64_t StagedSize(NativeFile staged);
std::size_t ReadStaged(NativeFile staged, std::int64_t offset, char* buffer, std::size_t count);
// Puts the staged content in place of `target`: the descriptor `unnamed` (closed then) when it is one, else
// the file named `named`. An unnamed file whose target exists first gets the name `named`. Throws
// FileCreateError.
void CommitStaged(NativeFile unnamed, const std::filesystem::path& named,
                  const std::filesystem::path& target);

// Raises the limit of open files to what the system allows, once, and tells how many descriptors a set may
// hold open for its files (0 where staged files always have names).
std::size_t DescriptorsForStaging();

// Creates a new hidden folder "<folder>/.<leaf>.brasvel-XXXXXX" for the staged files of a set. Throws
// FileCreateError (in the name of `besideFile`).
std::filesystem::path CreateStagingFolder(const std::filesystem::path& besideFile);

// Where the finished files of a set wait when they cannot each keep a descriptor until the commit (where
// temporary files need names, from the first): one file without a name beside their targets, written to
// one after the other; a file is the range written between two calls of Writer. Gone with the object, or
// with the process however it ends (on Windows a hidden file that the system deletes with its last handle).
// At the commit each is copied out to an OutputFile of its own, the last first, and the spool shrinks
// behind them, so that the disk holds the set about once.
class Spool
{
public:
    // Made in `folder`, on the targets' file system. Throws FileCreateError.
    explicit Spool(const std::filesystem::path& folder);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Whether the file for `target` may wait here: OutputFile would put a new file at its name, as for a
    // new target or an ordinary file of the user's, not write through a link, to a device or into a file
    // with other hard links. Throws FileCreateError where OutputFile would refuse the target.
    bool Takes(const std::filesystem::path& target) const;
    // The writer of the next file, naming `target` in its messages: what is written or copied to it goes to
    // the spool's end. Never finished nor committed.
    OutputFile& Writer(const std::filesystem::path& target);
    // The bytes written so far: where the next file begins.
    std::int64_t End() const;
    // After the last write: up to `count` bytes from `offset`, fewer only at the end. Throws StreamReadError.
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t count) const;
    // After the last write: copies `count` bytes from `offset` to the output's end; a cancel does not stop
    // it. Throws StreamReadError, StreamWriteError.
    void CopyTo(std::int64_t offset, std::int64_t count, OutputFile& output) const;
    // Gives back the room of everything from `size` on.
    void Truncate(std::int64_t size);
    // The room a file of `size` bytes takes on the spool's file system, its name in the folder included.
    std::int64_t RoomFor(std::int64_t size) const;
    // Fails unless the file system can give `bytes` and `files` more now, quotas included. Throws
    // FileCreateError in the name of `target`.
    void CheckRoom(std::int64_t bytes, std::int64_t files, const std::filesystem::path& target) const;

private:
    std::filesystem::path m_folder;
    std::unique_ptr<OutputFile> m_writer;
    std::int64_t m_block = 4096;
};

// Copies exactly `count` bytes from the input's position to the output's end, in bounded blocks, adding
// them to `progress`. Throws StreamReadError when the input ends early, StreamWriteError when the output
// fails, OperationCancelled.
void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, Progress* progress = nullptr);

// The same from `offset` of the input, leaving its position where it was.
void CopyBytesAt(const InputFile& input, std::int64_t offset, OutputFile& output, std::int64_t count,
                 Progress* progress = nullptr);

// A nameless file in the system's temporary folder for text too big to hold in memory; it disappears
// with the object (or the process). Throws FileCreateError, StreamWriteError, StreamReadError.
class ScratchFile
{
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void Append(const char* data, std::size_t count);
    // Drops everything from `size` on.
    void Truncate(std::int64_t size);
    std::int64_t Size() const { return m_size; }
    // Copies the first `count` bytes to the output's end.
    void CopyTo(OutputFile& output, std::int64_t count, Progress* progress = nullptr) const;

private:
#ifdef _WIN32
    NativeFile m_fd;
#else
    int m_fd = -1;
#endif
    std::int64_t m_size = 0;
};

} // namespace brasvel::platform
