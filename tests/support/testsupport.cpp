/*
 * Helpers for the tests: a private, randomly named temporary folder that is removed with its
 * contents on destruction, hex and UTF-16 byte builders, and the system's error wording per
 * platform. It also has whole-file reads and writes, and readers for a split's piece files and a
 * folder's full contents. A ThreadSanitizer suppression at the end covers the Qt queued calls.
 */
#include "support/testsupport.h"

#include "platform/pathtext.h"
#include "split/piecename.h"

#include "platform/fileerror.h"
#include "platform/pathtext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace brasvel::test
{
namespace fs = std::filesystem;

// Tries up to 100 names of "brasvel-test-" plus 8 of 36 characters. create_directory returns false
// when the name already exists, so it tries another; after 100 tries it throws.
TempDir::TempDir()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // thread_local gives each thread its own engine, seeded from random_device once.
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "brasvel-test-";
        for (int i = 0; i < 8; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        // Made for the owner alone, as mkdtemp makes it.
        const fs::path candidate = fs::temp_directory_path() / name;
        if (fs::create_directory(candidate)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace);
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Every step passes an error_code, so the destructor never throws. Owner rights are added before
// the removal.
TempDir::~TempDir()
{
#ifdef _WIN32
    // Tests make paths longer than 260 characters.
    const fs::path root = L"\\\\?\\" + m_path.native();
#else
    const fs::path& root = m_path;
#endif
    std::error_code ec;
    // Tests make files read-only; give the owner back the right to remove them.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

// Lists only the folder's direct entries; sorting lets two listings compare equal whatever order
// the directory returns.
std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(platform::TextOfPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Whitespace-separated tokens are each read as one base-16 byte; std::stoi throws on a token that
// is not hex.
std::string Hex(std::string_view spaced)
{
    std::string bytes;
    std::istringstream in{std::string(spaced)};
    std::string pair;
    while (in >> pair)
        bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    return bytes;
}

std::string ToHex(std::string_view bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        // Each byte becomes two uppercase hex digits; buf holds them and the terminating NUL.
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

// The low byte comes first, as in UTF-16 little-endian.
std::string Utf16Bytes(std::u16string_view units)
{
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// On Windows, ReadOnly and Folder both give the access-denied words; on POSIX, NoFile and NoFolder
// share one text.
std::string ReasonText(Reason reason)
{
#ifdef _WIN32
    // What Windows answers: a folder opened as a file is no file the user may open.
    switch (reason) {
    case Reason::NoFile:
        return platform::SystemReason(ERROR_FILE_NOT_FOUND);
    case Reason::NoFolder:
        return platform::SystemReason(ERROR_PATH_NOT_FOUND);
    case Reason::ReadOnly:
    case Reason::Folder:
        return platform::SystemReason(ERROR_ACCESS_DENIED);
    case Reason::NameTooLong:
        return platform::SystemReason(ERROR_FILENAME_EXCED_RANGE);
    }
#else
    switch (reason) {
    case Reason::NoFile:
    case Reason::NoFolder:
        return "No such file or directory";
    case Reason::ReadOnly:
        return "Permission denied";
    case Reason::Folder:
        return "Is a directory";
    case Reason::NameTooLong:
        return "File name too long";
    }
#endif
    // Reached only for a value outside the enumerators.
    return {};
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    // trunc replaces any existing file; a failed open or write throws with the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + platform::TextOfPath(path));
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened throws instead of reading as empty.
    if (!in)
        throw std::runtime_error("cannot read " + platform::TextOfPath(path));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts up from 1 and stops at the first missing piece, so pieces after a gap are not read.
std::vector<std::string> PieceContents(const fs::path& input)
{
    std::vector<std::string> pieces;
    for (std::int64_t number = 1;; ++number) {
        const fs::path piece = split::PieceFileName(platform::TextOfPath(input), number);
        if (!fs::exists(piece))
            return pieces;
        pieces.push_back(ReadFile(piece));
    }
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Each byte is the low byte of one draw, so the same seed gives the same bytes.
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[fs::relative(entry.path(), folder).generic_string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    return entries;
}

} // namespace brasvel::test

#ifdef __SANITIZE_THREAD__
// Qt is not built with ThreadSanitizer: a call queued to the window's thread is released by whichever
// thread drops it last, behind a reference count it cannot see.
extern "C" const char* __tsan_default_suppressions()
{
    // Drops race reports whose stack includes QMetaObject::invokeMethodImpl.
    return "race:QMetaObject::invokeMethodImpl\n";
}
#endif

