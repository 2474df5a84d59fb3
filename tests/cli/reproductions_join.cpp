/*
 * Checks that join reads only the regular files a manifest names inside its own folder, and that
 * with --allow-outside it still reads nothing but regular files. It also checks that join parses
 * several manifest styles and writes nothing when a piece is damaged. Each row builds a set with
 * MakeSet. ExpectRefused runs join there and compares Snapshot of the folder before and after, so
 * any file join creates or changes shows as a difference. NativeName spells paths for a Windows
 * build run under Wine.
 */
#include "cliprocess.h"
#include "reproductions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace brasvel::test
{

namespace
{
namespace fs = std::filesystem;

// Manifest lines pair these checksums with names; "abc" and "def" are also the contents MakeSet
// writes.
const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"; // "abc"
const std::string kDef = "cb8379ac2098aa165029e3938a51da0bcecfc008fd6795f401178647f96c5b34"; // "def"

// A file's name as the tool under test spells it: under Wine, the Linux root is drive Z:.
std::string NativeName(const fs::path& path)
{
    // For the other build, /a/b becomes Z:\a\b.
    if (!RunsAnotherBuild())
        return path.string();
    std::string name = "Z:" + path.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Every entry below `folder` with its content (regular files) or kind, links not followed.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Keys are paths relative to the folder. Links record their target and are not followed into,
    // and other kinds, such as fifos, record their numeric file_type.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            entries[name] = ReadFile(entry.path());
        else
            entries[name] = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    return entries;
}

// The set: dir/set/a ("abc") beside the manifest; dir/secret ("def") outside it.
fs::path MakeSet(const TempDir& dir, const std::string& manifest)
{
    // secret sits one level above the set, so "../secret" reaches it. Calling this again rewrites
    // a and the manifest and keeps every other entry.
    const fs::path set = dir / "set";
    fs::create_directory(set);
    WriteFile(set / "a", "abc");
    WriteFile(dir / "secret", "def");
    WriteFile(set / "set.sha256", manifest);
    return set;
}

// join of set.sha256 in `set` is refused with `says`, exit 1, and changes nothing there.
void ExpectRefused(const fs::path& set, const std::vector<std::string>& options, const std::string& says)
{
    const auto before = Snapshot(set);
    // "-o out" names an output file; a refused run must not leave it behind, which the snapshot
    // comparison shows.
    std::vector<std::string> arguments{"join", "set.sha256", "-o", "out"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CliResult join = RunCli(arguments, set);
    EXPECT_EQ(join.status, 1) << join.err;
    // A refusal is exactly one line, ending with a period.
    EXPECT_EQ(join.err, "brasvel-cli: " + says + ".\n");
    EXPECT_EQ(Snapshot(set), before);
}

const std::string kOutside = "lies outside the manifest's folder; --allow-outside allows that";

} // namespace

std::vector<Reproduction> JoinReproductions()
{
    return {
        {"join refuses dev zero, even when allowed outside", true,
         [](const TempDir& dir) {
             const fs::path set = MakeSet(dir, kAbc + "  a\n" + std::string(64, '0') + "  /dev/zero\n");
             ExpectRefused(set, {}, "set.sha256:2: '/dev/zero' " + kOutside);
             // Allowing files outside does not allow a device: the refusal changes to "not a
             // regular file".
             ExpectRefused(set, {"--allow-outside"}, "set.sha256:2: '/dev/zero' is not a regular file");
         }},
        {"join refuses an absolute name outside its folder", false,
         [](const TempDir& dir) {
             const std::string secret = NativeName(dir / "secret");
             const fs::path set = MakeSet(dir, "# pieces\n" + kAbc + "  a\n" + kDef + "  " + secret + "\n");
             ExpectRefused(set, {}, "set.sha256:3: '" + secret + "' " + kOutside);
         }},
        {"join refuses names that climb out of its folder", false,
         [](const TempDir& dir) {
             // Every one of these names leads to dir/secret; sub exists so that "sub/../../secret"
             // can be resolved as written.
             for (const std::string name : {"../secret", "sub/../../secret", "./../set/../secret"}) {
                 const fs::path set = MakeSet(dir, kDef + "  " + name + "\n");
                 fs::create_directories(set / "sub");
                 ExpectRefused(set, {}, "set.sha256:1: '" + name + "' " + kOutside);
             }
         }},
        {"join refuses symbolic links that lead out of its folder", true,
         [](const TempDir& dir) {
             const fs::path set = MakeSet(dir, kAbc + "  a\n" + kDef + "  link\n");
             fs::create_symlink("../secret", set / "link");
             ExpectRefused(set, {}, "set.sha256:2: 'link' " + kOutside);
             // A linked folder, and ".." after it, which the system takes from where the link leads.
             fs::create_directories(dir / "elsewhere" / "deep");
             // Through the link, "folder/../secret" is elsewhere/secret and "folder/../../secret"
             // is dir/secret. Both are outside, although the names seem to stay within the set.
             fs::create_directory_symlink(dir / "elsewhere" / "deep", set / "folder");
             WriteFile(dir / "elsewhere" / "secret", "def");
             for (const std::string name : {"folder/../secret", "folder/../../secret"}) {
                 WriteFile(set / "set.sha256", kDef + "  " + name + "\n");
                 ExpectRefused(set, {}, "set.sha256:1: '" + name + "' " + kOutside);
             }
         }},
        {"join refuses a fifo, a device and a folder in its folder", true,
         [](const TempDir& dir) {
             const fs::path set = MakeSet(dir, "");
             ASSERT_EQ(::mkfifo((set / "fifo").c_str(), 0600), 0);
             fs::create_symlink("fifo", set / "to-fifo");
             fs::create_directory(set / "sub");
             fs::create_symlink("/dev/null", set / "null");
             // The fifo, a link to it, and a folder all lie inside the set but are not regular
             // files. The link to /dev/null counts as outside first.
             for (const std::string name : {"fifo", "to-fifo", "sub"}) {
                 WriteFile(set / "set.sha256", kAbc + "  a\n" + kAbc + "  " + name + "\n");
                 ExpectRefused(set, {}, "set.sha256:2: '" + name + "' is not a regular file");
             }
             WriteFile(set / "set.sha256", kAbc + "  null\n");
             ExpectRefused(set, {}, "set.sha256:1: 'null' " + kOutside);
             ExpectRefused(set, {"--allow-outside"}, "set.sha256:1: 'null' is not a regular file");
         }},
        {"join allow outside reads regular files anywhere", false,
         [](const TempDir& dir) {
             const fs::path set = MakeSet(dir, "");
             WriteFile(set / "set.sha256", kAbc + "  a\n" + kDef + "  ../secret\n" + kDef + "  " +
                                               NativeName(dir / "secret") + "\n");
             // With --allow-outside, both the relative and the absolute name of secret are read:
             // "abc" + "def" + "def".
             const CliResult join = RunCli({"join", "--allow-outside", "set.sha256", "-o", "out"}, set);
             ASSERT_EQ(join.status, 0) << join.err;
             EXPECT_EQ(ReadFile(set / "out"), "abcdefdef");
             // Still only regular files: the folder itself is outside a set below it.
             fs::create_directory(set / "sub");
             // From set/sub, "../../set" names the set folder itself: outside sub, and not a
             // regular file.
             WriteFile(set / "sub" / "set.sha256", kAbc + "  ../../set\n");
             ExpectRefused(set / "sub", {"--allow-outside"},
                           "set.sha256:1: '../../set' is not a regular file");
         }},
        {"join reads a manifest with CR LF, blank lines, comments and tagged lines", false,
         [](const TempDir& dir) {
             // The manifest mixes comment lines, blank lines, CR LF endings, a "*" before the name
             // and the tagged "SHA256 (a) = …" form. Both entries name a.
             const fs::path set = MakeSet(dir, "# made on Windows\r\n\r\n" + kAbc +
                                                   " *a\r\n\n# again\r\nSHA256 (a) = " + kAbc + "\r\n");
             // With no -o, the output is named after the manifest without its extension, as the
             // check on "set" shows.
             const CliResult join = RunCli({"join", "set.sha256"}, set);
             ASSERT_EQ(join.status, 0) << join.err;
             EXPECT_EQ(join.err, "");
             EXPECT_EQ(ReadFile(set / "set"), "abcabc");
             // sha256sum in strict check mode accepts the same manifest.
             EXPECT_EQ(RunCli({"-c", "--strict", "set.sha256"}, set, "sha256sum").status, 0);
         }},
        {"join writes no byte of a damaged piece", true,
         [](const TempDir& dir) {
             // The output is a pipe, written directly: whatever join writes shows at its other end.
             const fs::path set = MakeSet(dir, kAbc + "  a\n" + kAbc + "  b\n" + kAbc + "  a\n");
             // b no longer matches its checksum.
             WriteFile(set / "b", "abd");
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             // O_NONBLOCK lets this open return with no writer yet, and keeping the reader open
             // lets join open the pipe for writing without waiting.
             const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
             const CliResult join = RunCli({"join", "set.sha256", "-o", (dir / "pipe").string()}, set);
             EXPECT_EQ(join.status, 1);
             EXPECT_EQ(join.err, "brasvel-cli: b: the checksum does not match, the piece is damaged\n"
                                 "brasvel-cli: 1 of 3 pieces are missing or damaged, nothing written.\n");
             char buffer[64];
             // A result of 0 or less means no byte arrived.
             EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
             // The same pipe does take a set that is intact.
             WriteFile(set / "b", "abc");
             ASSERT_EQ(RunCli({"join", "set.sha256", "-o", (dir / "pipe").string()}, set).status, 0);
             // The intact set gives its three pieces, 9 bytes in all.
             EXPECT_EQ(::read(reader, buffer, sizeof buffer), 9);
             EXPECT_EQ(std::string(buffer, 9), "abcabcabc");
             ::close(reader);
         }},
    };
}

} // namespace brasvel::test
