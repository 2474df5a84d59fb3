#pragma once
// Helpers shared by the tests: a private folder, byte literals, whole-file reads and writes.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::test
{

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path m_path;
};

// "41 C4 E3" -> the three bytes.
std::string Hex(std::string_view spaced);

// `size` bytes of every value, the same for the same seed.
std::string RandomBytes(std::size_t size, unsigned seed);
// The bytes as "41 C4 E3", for readable failures.
std::string ToHex(std::string_view bytes);
// UTF-16 units as the bytes of UTF-16 little-endian.
std::string Utf16Bytes(std::u16string_view units);

// The system's reasons in the file errors' messages: strerror's words on POSIX, FormatMessageW's on Windows.
enum class Reason {
    NoFile,      // a missing file
    NoFolder,    // a missing folder on the way to a file
    ReadOnly,    // a file that may not be written
    Folder,      // a folder where a file is expected
    NameTooLong, // a name longer than the file system takes
};
std::string ReasonText(Reason reason);

// The contents of the piece files of `input` (see split/piecename.h), by number, up to the first missing one.
std::vector<std::string> PieceContents(const std::filesystem::path& input);

// Every entry below the folder, hidden ones and those in subfolders too, by its path relative to the folder,
// with its bytes ("<folder>" for a folder): what a split that said no must leave as it was.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

} // namespace brasvel::test
