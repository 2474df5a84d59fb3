// Faults as a user meets them through the window: each gives a clear box, and nothing is lost (inputs
// unchanged, targets unchanged or complete, no temporary file left).
#include "windowfixture.h"

#include "ui/trichedit.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace
{
using namespace brasvel::test;
using brasvel::ui::IDYES;
using brasvel::ui::MB_ICONERROR;
namespace fs = std::filesystem;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

const std::string kSplitDone = "Brasvel: 切割完毕！！收工！！！";
const std::string kMarkerSplitDone = "Brasvel: 切割完毕，按照文件出现指定字符切割。。。";
const std::string kTooSmall = "切割器: 文件大小小于或等于分割数";
const std::string kMarkerMissing = "Brasvel: 该文件没有相关字符，对此我们无从下手。。。";
const std::string kMerged = "合并器: OK!!完工！！！";
const std::string kSpansMissing = "合并器: 很抱歉！我们没有找到你给出的开始字串和结束字串。。。";
const std::string kSaveQuestion = "字符替换: 替换完毕，是否需要保存？？？";

// The error box as shown: its text carries file names in the system's encoding.
std::string Error(const std::string& text)
{
    return "Brasvel V2.0: " + QFile::decodeName(QByteArray::fromStdString(text)).toStdString();
}

std::string CannotOpen(const fs::path& path, const std::string& reason)
{
    return Error("Cannot open file \"" + path.string() + "\". " + reason + ".");
}

std::string CannotCreate(const fs::path& path, const std::string& reason)
{
    return Error("Cannot create file \"" + path.string() + "\". " + reason + ".");
}

const std::string kReadError = "Brasvel V2.0: Stream read error.";
const std::string kWriteError = "Brasvel V2.0: Stream write error.";

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    return bytes;
}

class Faults : public WindowTest
{
protected:
    fs::path File(const fs::path& path, std::string_view content)
    {
        WriteFile(path, content);
        return path;
    }

    // The boxes shown since the last call, as "<title>: <text>"; error boxes carry the error icon.
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> shown;
        for (const ShownBox& box : m_boxes) {
            if (box.title == Q("Brasvel V2.0")) {
                EXPECT_EQ(box.flags, MB_ICONERROR) << box.text.toStdString();
            }
            shown.push_back((box.title + QStringLiteral(": ") + box.text).toStdString());
        }
        m_boxes.clear();
        return shown;
    }

    // Split page: chooses the mode, fills its input and presses "开始切割".
    void Split(const char* modeButton, const char* input, const QString& value)
    {
        ShowPage("m_cut");
        Click(modeButton);
        SetEditText(input, value);
        Click("Button1");
    }

    // Merge page: a fresh list of `files` through the add dialog.
    void List(const std::vector<fs::path>& files)
    {
        ShowPage("m_mer");
        Click("Button3");
        QStringList chosen;
        for (const fs::path& file : files)
            chosen << Q(file);
        AnswerFileDialog(chosen);
        Click("Button2");
    }

    // Merge page: "合并" in a mode; `saveAs` answers the save dialog when one comes.
    void Merge(const char* modeButton, std::optional<fs::path> saveAs, const char* start = "[",
               const char* end = "]")
    {
        ShowPage("m_mer");
        Click(modeButton);
        SetEditText("m_sta", Q(start));
        SetEditText("m_end", Q(end));
        if (saveAs)
            AnswerFileDialog(QStringList{Q(*saveAs)});
        Click("Button6");
    }

    void Load(const fs::path& file)
    {
        ShowPage("m_rep");
        AnswerFileDialog(QStringList{Q(file)});
        Click("m_repBro");
    }

    // Replace page: replaces and answers Yes, saving as `saveAs`.
    void ReplaceAndSave(const QString& oldString, const QString& newString, const fs::path& saveAs)
    {
        ShowPage("m_rep");
        SetEditText("m_repEdit1", oldString);
        SetEditText("m_repEdit2", newString);
        AnswerQuestion(IDYES);
        AnswerFileDialog(QStringList{Q(saveAs)});
        Click("m_repBut");
    }

    std::string ShownText() { return Find<TRichEdit>("m_repRich")->Text(); }

    // Drops files as a file manager does: each name's own bytes, percent-encoded, as a file URL. Names
    // that are not valid UTF-8 reach the window only this way.
    void Drop(QWidget* target, const std::vector<fs::path>& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& file : files)
            urls << QUrl::fromEncoded("file://" +
                                      QByteArray::fromStdString(file.string()).toPercentEncoding("/"));
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
};

// ---- Save targets that cannot be written

std::string Repeat(std::string_view part, int times)
{
    std::string whole;
    for (int i = 0; i < times; ++i)
        whole += part;
    return whole;
}

struct SaveTargetCase {
    const char* name;
    std::function<fs::path(const TempDir&)> target;
    std::function<std::string(const fs::path&)> box;
    bool onReplacePage; // the replace page's read-only target has its own test
};

void PrintTo(const SaveTargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveTargets : public Faults, public testing::WithParamInterface<SaveTargetCase>
{
};

TEST_P(SaveTargets, MergeAndReplaceKeepEverything)
{
    const SaveTargetCase& c = GetParam();
    const fs::path target = c.target(m_dir);
    const fs::path a = File(m_dir / "a.txt", "[1]"), b = File(m_dir / "b.txt", "[2]");
    const auto before = Contents(m_dir.Path());

    List({a, b});
    Merge("RadioButton5", target);
    Merge("RadioButton4", target);
    EXPECT_EQ(TakeBoxes(), (std::vector{c.box(target), c.box(target)}));
    if (c.onReplacePage) {
        Load(a);
        ReplaceAndSave(Q("1"), Q("9"), target);
        EXPECT_EQ(TakeBoxes(), (std::vector{kSaveQuestion, c.box(target)}));
        EXPECT_EQ(ShownText(), "[9]") << "the box keeps the replaced text";
    }
    EXPECT_EQ(Contents(m_dir.Path()), before);
}

const SaveTargetCase kSaveTargets[] = {
    {"missing_folder", [](const TempDir& dir) { return dir / "没有 这个 -目录" / "out.txt"; },
     [](const fs::path& p) { return CannotCreate(p, "No such file or directory"); }, true},
    {"read_only_file",
     [](const TempDir& dir) {
         WriteFile(dir / "out.txt", "old");
         fs::permissions(dir / "out.txt", fs::perms::owner_read | fs::perms::group_read,
                         fs::perm_options::replace);
         return dir / "out.txt";
     },
     [](const fs::path& p) { return CannotCreate(p, "Permission denied"); }, false},
    {"name_too_long", [](const TempDir& dir) { return dir / (std::string(300, 'n') + ".txt"); },
     [](const fs::path& p) { return CannotCreate(p, "File name too long"); }, true},
    // 90 characters, 270 bytes: the filesystem counts bytes.
    {"chinese_name_too_long", [](const TempDir& dir) { return dir / (Repeat("长", 90) + ".txt"); },
     [](const fs::path& p) { return CannotCreate(p, "File name too long"); }, false},
    {"dev_full", [](const TempDir&) { return fs::path("/dev/full"); },
     [](const fs::path&) { return kWriteError; }, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, SaveTargets, testing::ValuesIn(kSaveTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Split pieces that cannot be created

TEST_F(Faults, SplitPieceThatCannotBeCreated)
{
    const struct {
        const char* button;
        const char* input;
        const char* value;
        const char* extension; // .txt takes the text route, .dat the byte-exact one
    } modes[] = {
        {"RadioButton1", "SpinEdit1", "6", ".dat"},
        {"RadioButton2", "SpinEdit2", "3", ".txt"},
        {"RadioButton3", "m_hello", "hello", ".txt"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.button);
        // Piece 2 exists read-only: the split is all or nothing, so piece 1 is not written either.
        const fs::path folder = m_dir / (std::string(mode.button) + "-ro");
        fs::create_directory(folder);
        const fs::path input = File(folder / (std::string("x") + mode.extension), "hello1hello2hello3");
        const fs::path piece2 = input.string() + "_2" + mode.extension;
        File(piece2, "old");
        fs::permissions(piece2, fs::perms::owner_read, fs::perm_options::replace);
        ChooseInput(input);
        Split(mode.button, mode.input, Q(mode.value));
        EXPECT_EQ(TakeBoxes(), std::vector{CannotCreate(piece2, "Permission denied")});
        EXPECT_EQ(Contents(folder),
                  (std::map<std::string, std::string>{{input.filename().string(), "hello1hello2hello3"},
                                                      {piece2.filename().string(), "old"}}));

        // The input's name leaves no room for "_1" and the extension: nothing is written.
        const fs::path longFolder = m_dir / (std::string(mode.button) + "-long");
        fs::create_directory(longFolder);
        const fs::path longInput =
            File(longFolder / (std::string(250, 'n') + mode.extension), "hello1hello2");
        ChooseInput(longInput);
        Split(mode.button, mode.input, Q(mode.value));
        EXPECT_EQ(TakeBoxes(), std::vector{CannotCreate(longInput.string() + "_1" + mode.extension,
                                                        "File name too long")});
        EXPECT_EQ(Contents(longFolder).size(), 1u);
    }
}

// ---- Inputs that change while they are read

// Reads a named pipe that the program writes as one of its outputs, on a thread of its own. The program
// blocks opening the pipe until this end is open and blocks writing while the pipe is full, so `meanwhile`
// runs at a known point: once the first byte arrived, the program has taken its sizes and opened its
// inputs, and it has written no more than the pipe holds.
class PipeReader
{
public:
    PipeReader(const fs::path& fifo, std::function<void()> meanwhile)
    {
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        // Should the reader give up early, a write fails instead of ending the tests.
        std::signal(SIGPIPE, SIG_IGN);
        // Opened before the program writes: it opens a pipe without a reader as an error, not a wait.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return;
        m_thread = std::thread([this, fd, meanwhile = std::move(meanwhile)] {
            m_capacity = ::fcntl(fd, F_GETPIPE_SZ);
            std::vector<char> buffer(1 << 16);
            for (;;) {
                pollfd ready{fd, POLLIN, 0};
                // A program that never writes fails the test instead of hanging it.
                if (::poll(&ready, 1, 60'000) <= 0)
                    break;
                const ssize_t n = ::read(fd, buffer.data(), m_bytes.empty() ? 1 : buffer.size());
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0)
                    break;
                const bool first = m_bytes.empty();
                m_bytes.append(buffer.data(), static_cast<std::size_t>(n));
                if (first)
                    meanwhile();
            }
            ::close(fd);
        });
    }
    ~PipeReader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Everything the program wrote, once it closed the pipe.
    const std::string& Bytes()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }
    long Capacity()
    {
        Bytes();
        return m_capacity;
    }

private:
    std::thread m_thread;
    std::string m_bytes;
    long m_capacity = 0;
};

// The byte-exact split takes the file's size when the button is pressed and reads it piece by piece.
// Piece 1 here is a named pipe, which holds the split while the input or its folder changes.
TEST_F(Faults, SplitInputChangedAfterItsSizeWasTaken)
{
    constexpr std::int64_t kPiece = 2 * kMiB;
    const std::string content = Pattern(3 * kPiece);
    const struct {
        const char* name;
        std::function<void(const fs::path& input)> change;
    } cases[] = {
        // The split has the file open: its bytes stay readable, the pieces come out whole.
        {"deleted", [](const fs::path& input) { fs::remove(input); }},
        {"shrunk", [](const fs::path& input) { fs::resize_file(input, kPiece + kPiece / 2); }},
        {"folder_removed", [](const fs::path& input) { fs::remove_all(input.parent_path()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / c.name;
        fs::create_directory(folder);
        const fs::path input = File(folder / "x.dat", content);
        const auto piece = [&](int number) { return folder / ("x.dat_" + std::to_string(number) + ".dat"); };
        PipeReader reader(piece(1), [&] { c.change(input); });
        ChooseInput(input);
        const std::string name = c.name;
        // The pipe under piece 1's name is met as an earlier piece, once the set waits whole.
        if (name == "deleted")
            AnswerQuestion(IDYES);
        Split("RadioButton1", "SpinEdit1", QString::number(kPiece));

        EXPECT_TRUE(reader.Bytes() == content.substr(0, kPiece)) << reader.Bytes().size();
        ASSERT_LT(reader.Capacity(), kPiece / 2) << "the pipe must hold the split inside piece 1";
        if (name == "deleted") {
            EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{
                                       "Brasvel: “x.dat”之前切出的文件中有 1 个将被替换。\n是否继续？", kSplitDone}));
            EXPECT_TRUE(ReadFile(piece(2)) == content.substr(kPiece, kPiece));
            EXPECT_TRUE(ReadFile(piece(3)) == content.substr(2 * kPiece));
            EXPECT_EQ(Contents(folder).size(), 3u);
        } else if (name == "shrunk") {
            EXPECT_EQ(TakeBoxes(), std::vector{kReadError});
            EXPECT_EQ(Contents(folder).size(), 2u) << "no partial piece 2, no temporary file";
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector{CannotCreate(piece(2), "No such file or directory")});
            EXPECT_FALSE(fs::exists(folder));
        }
    }
}

// The plain merge takes each listed file's size once it opened it. The output here is a named pipe, which
// holds the merge while a listed file changes; the merge reads in blocks of a few MiB, far less than the
// file.
TEST_F(Faults, MergeListedFileChangedWhileRead)
{
    const std::string content = Pattern(32 * kMiB);
    const struct {
        const char* name;
        std::function<void(const fs::path& file)> change;
    } cases[] = {
        {"deleted", [](const fs::path& file) { fs::remove(file); }},
        {"shrunk", [](const fs::path& file) { fs::resize_file(file, 24 * kMiB); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = File(m_dir / "big.txt", content);
        const fs::path tail = File(m_dir / "tail.txt", "tail");
        List({file, tail});
        PipeReader reader(m_dir / "pipe", [&] { c.change(file); });
        Merge("RadioButton5", m_dir / "pipe");
        const std::string& merged = reader.Bytes();
        ASSERT_LT(reader.Capacity(), 2 * kMiB) << "the pipe must hold the merge inside the first file";
        if (std::string(c.name) == "deleted") {
            EXPECT_EQ(TakeBoxes(), std::vector{kMerged});
            EXPECT_TRUE(merged == content + "tail") << merged.size();
        } else {
            EXPECT_EQ(TakeBoxes(), std::vector{kReadError});
            EXPECT_LE(merged.size(), 24 * kMiB);
            EXPECT_TRUE(merged == content.substr(0, merged.size()));
        }
        fs::remove(m_dir / "pipe");
    }
}

// ---- A full disk

enum class FullDiskKind { FileSizeLimit, SmallFilesystem };

// A folder where, while filled, writing stops once kRoom more bytes would be stored: through this process's
// file size limit (every file stops at kRoom bytes, SIGXFSZ ignored), or on a small filesystem of its own
// with only kRoom bytes free.
class FullDisk
{
public:
    static constexpr std::int64_t kRoom = 64 * 1024;

    FullDisk(FullDiskKind kind, const fs::path& folder) : m_kind(kind), m_folder(folder)
    {
        fs::create_directory(folder);
        if (kind == FullDiskKind::SmallFilesystem) {
            if (::mount("brasvel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
                m_unavailable = std::string("cannot mount a small filesystem: ") + std::strerror(errno);
            else
                m_mounted = true;
        }
    }
    ~FullDisk()
    {
        Empty();
        if (m_mounted && ::umount(m_folder.c_str()) != 0)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }

    const std::string& Unavailable() const { return m_unavailable; }

    void Fill()
    {
        if (m_kind == FullDiskKind::FileSizeLimit) {
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
            rlimit limit = m_previousLimit;
            limit.rlim_cur = kRoom;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        } else {
            struct statvfs space;
            EXPECT_EQ(::statvfs(m_folder.c_str(), &space), 0);
            const auto free = static_cast<std::int64_t>(space.f_bavail * space.f_frsize);
            WriteFile(Ballast(), std::string(static_cast<std::size_t>(free - kRoom), 'b'));
        }
        m_filled = true;
    }

    void Empty()
    {
        if (!m_filled)
            return;
        m_filled = false;
        if (m_kind == FullDiskKind::FileSizeLimit) {
            ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
            std::signal(SIGXFSZ, m_previousHandler);
        } else {
            fs::remove(Ballast());
        }
    }

private:
    fs::path Ballast() const { return m_folder / "ballast"; }

    FullDiskKind m_kind;
    fs::path m_folder;
    std::string m_unavailable;
    bool m_mounted = false;
    bool m_filled = false;
    rlimit m_previousLimit{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

const char* NameOf(FullDiskKind kind)
{
    return kind == FullDiskKind::FileSizeLimit ? "FileSizeLimit" : "SmallFilesystem";
}

void PrintTo(FullDiskKind kind, std::ostream* os)
{
    *os << NameOf(kind);
}

class FullDisks : public Faults, public testing::WithParamInterface<FullDiskKind>
{
};

TEST_P(FullDisks, EveryOperationKeepsWhatWasThere)
{
    FullDisk disk(GetParam(), m_dir / "disk");
    if (!disk.Unavailable().empty())
        GTEST_SKIP() << disk.Unavailable();
    const fs::path page = File(m_dir / "disk" / "page.txt", Repeat("a\n", 64));
    const fs::path merged = File(m_dir / "disk" / "merged.txt", "old");
    const fs::path input = File(m_dir / "disk" / "x.dat", Pattern(4 * FullDisk::kRoom));
    const fs::path a = File(m_dir / "a.bin", Pattern(2 * FullDisk::kRoom));
    const fs::path b = File(m_dir / "b.bin", Pattern(3 * FullDisk::kRoom));
    const auto before = Contents(m_dir / "disk");
    const auto beforeElsewhere = Contents(m_dir.Path());

    disk.Fill();
    // The replace page saves over the file it loaded.
    Load(page);
    ReplaceAndSave(Q("a"), QString(2048, QLatin1Char('x')), page);
    List({a, b});
    Merge("RadioButton5", merged);
    ChooseInput(input);
    Split("RadioButton1", "SpinEdit1", QString::number(2 * FullDisk::kRoom));
    disk.Empty();

    EXPECT_EQ(TakeBoxes(), (std::vector{kSaveQuestion, kWriteError, kWriteError, kWriteError}));
    EXPECT_EQ(ShownText().size(), 64 * (2048 + 1)) << "the box keeps the replaced text";
    EXPECT_EQ(Contents(m_dir / "disk"), before);
    EXPECT_EQ(Contents(m_dir.Path()), beforeElsewhere);
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDisks,
                         testing::Values(FullDiskKind::FileSizeLimit, FullDiskKind::SmallFilesystem),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// ---- Inputs that are folders

TEST_F(Faults, InputThatIsAFolder)
{
    const fs::path folder = m_dir / "文件夹.txt";
    fs::create_directory(folder);
    const fs::path a = File(m_dir / "a.txt", "[1]");
    const fs::path out = File(m_dir / "out.txt", "keep");
    const auto before = Contents(m_dir.Path());
    const std::string isAFolder = CannotOpen(folder, "Is a directory");

    ChooseInput(folder);
    Split("RadioButton1", "SpinEdit1", Q("1"));
    Split("RadioButton2", "SpinEdit2", Q("2"));
    Split("RadioButton3", "m_hello", Q("a"));
    EXPECT_EQ(TakeBoxes(), (std::vector{isAFolder, isAFolder, isAFolder}));

    List({a, folder});
    Merge("RadioButton5", out);
    Merge("RadioButton4", std::nullopt); // fails before it has anything to save
    EXPECT_EQ(TakeBoxes(), (std::vector{isAFolder, isAFolder}));

    Load(a);
    Load(folder);
    EXPECT_EQ(TakeBoxes(), std::vector{isAFolder});
    EXPECT_EQ(Find<QLineEdit>("m_repEdit")->text(), Q(folder));
    EXPECT_EQ(ShownText(), "[1]");

    EXPECT_EQ(Contents(m_dir.Path()), before);
}

// ---- Empty and one-byte files

TEST_F(Faults, EmptyAndOneByteFilesSplit)
{
    for (const std::string content : {"", "a"}) {
        for (const char* extension : {".txt", ".dat"}) {
            const std::string name = "f" + std::to_string(content.size()) + extension;
            SCOPED_TRACE(name);
            const fs::path folder = m_dir / name;
            fs::create_directory(folder);
            const fs::path input = File(folder / name, content);
            ChooseInput(input);
            Split("RadioButton1", "SpinEdit1", Q("1"));
            Split("RadioButton2", "SpinEdit2", Q("2"));
            Split("RadioButton3", "m_hello", Q("b"));
            EXPECT_EQ(TakeBoxes(), (std::vector{kTooSmall, kTooSmall, kMarkerMissing}));
            EXPECT_EQ(Contents(folder).size(), 1u);

            // A file that is nothing but the marker: an empty piece before it, then the marker.
            Split("RadioButton3", "m_hello", Q("a"));
            if (content.empty()) {
                EXPECT_EQ(TakeBoxes(), std::vector{kMarkerMissing});
                EXPECT_EQ(Contents(folder).size(), 1u);
            } else {
                EXPECT_EQ(TakeBoxes(), std::vector{kMarkerSplitDone});
                EXPECT_EQ(Contents(folder),
                          (std::map<std::string, std::string>{
                              {name, "a"}, {name + "_1" + extension, ""}, {name + "_2" + extension, "a"}}));
            }
        }
    }
}

TEST_F(Faults, EmptyAndOneByteFilesMerge)
{
    const fs::path empty = File(m_dir / "empty.txt", "");
    const fs::path one = File(m_dir / "one.txt", "x");
    const fs::path out = File(m_dir / "out.txt", "old");

    List({empty, one, empty});
    Merge("RadioButton5", out);
    EXPECT_EQ(ReadFile(out), "x");
    List({empty});
    Merge("RadioButton5", out);
    EXPECT_EQ(ReadFile(out), "");
    EXPECT_EQ(TakeBoxes(), (std::vector{kMerged, kMerged}));

    // Nothing to gather: an empty file, a one-byte file with S equal to E, and a span that would cross
    // from one file into the next.
    File(out, "old");
    List({empty});
    Merge("RadioButton4", std::nullopt, "x", "x");
    List({one});
    Merge("RadioButton4", std::nullopt, "x", "x");
    List({File(m_dir / "s.txt", "["), File(m_dir / "e.txt", "]")});
    Merge("RadioButton4", std::nullopt);
    EXPECT_EQ(TakeBoxes(), (std::vector{kSpansMissing, kSpansMissing, kSpansMissing}));
    EXPECT_EQ(ReadFile(out), "old");
}

TEST_F(Faults, EmptyAndOneByteFilesReplace)
{
    const fs::path empty = File(m_dir / "empty.txt", "");
    const fs::path one = File(m_dir / "one.txt", "a");
    Load(one);
    ReplaceAndSave(Q("a"), Q("中"), one);
    EXPECT_EQ(ToHex(ReadFile(one)), "D6 D0");
    Load(empty);
    EXPECT_EQ(ShownText(), "");
    ReplaceAndSave(Q("a"), Q("b"), empty);
    EXPECT_EQ(TakeBoxes(), (std::vector{kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(Contents(m_dir.Path()),
              (std::map<std::string, std::string>{{"empty.txt", ""}, {"one.txt", Hex("D6 D0")}}));
}

// ---- Past 4 GiB

char ByteAt(const fs::path& path, std::int64_t offset)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = '?';
    EXPECT_EQ(::pread(fd, &byte, 1, offset), 1) << path << " at " << offset;
    ::close(fd);
    return byte;
}

// A sparse file split into three parts and merged back, through the window. About 8 GiB of writing,
// since the pieces and the merged file are not sparse.
TEST_F(Faults, SparseFilePastFourGiBSplitsAndMergesBack)
{
    if (fs::space(m_dir.Path()).available < 10 * kGiB)
        GTEST_SKIP() << "needs 10 GiB of free disk";
    const fs::path input = m_dir / "big.bin";
    const std::int64_t size = 4 * kGiB + 7;
    const std::int64_t part = size / 3;
    const std::int64_t samples[] = {0,        part - 1,     part,     2 * kGiB - 1, 2 * kGiB,
                                    2 * part, 2 * part + 1, 4 * kGiB, size - 1};
    {
        const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        char mark = 'a';
        for (const std::int64_t offset : samples) {
            ASSERT_EQ(::pwrite(fd, &mark, 1, offset), 1);
            ++mark;
        }
        ::close(fd);
    }
    const auto expectSamples = [&](const std::function<char(std::int64_t)>& byteAt) {
        char mark = 'a';
        for (const std::int64_t offset : samples)
            EXPECT_EQ(byteAt(offset), mark++) << "offset " << offset;
        for (const std::int64_t offset : {std::int64_t{1}, kGiB, 3 * kGiB, size - 2})
            EXPECT_EQ(byteAt(offset), '\0') << "offset " << offset;
    };

    ChooseInput(input);
    Split("RadioButton2", "SpinEdit2", Q("3"));
    EXPECT_EQ(TakeBoxes(), std::vector{kSplitDone});
    const fs::path pieces[] = {m_dir / "big.bin_1.bin", m_dir / "big.bin_2.bin", m_dir / "big.bin_3.bin"};
    const std::int64_t starts[] = {0, part, 2 * part, size};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(pieces[k])), starts[k + 1] - starts[k]);
    expectSamples([&](std::int64_t offset) {
        const int k = offset < starts[1] ? 0 : offset < starts[2] ? 1 : 2;
        return ByteAt(pieces[k], offset - starts[k]);
    });
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(input)), size);
    expectSamples([&](std::int64_t offset) { return ByteAt(input, offset); });

    // The pieces put back together in place of the input.
    fs::remove(input);
    List({pieces[0], pieces[1], pieces[2]});
    Merge("RadioButton5", input);
    EXPECT_EQ(TakeBoxes(), std::vector{kMerged});
    ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(input)), size);
    expectSamples([&](std::int64_t offset) { return ByteAt(input, offset); });
    EXPECT_EQ(m_dir.Entries().size(), 4u) << "no temporary file left";
}

// ---- Unusual paths

TEST_F(Faults, PathsWithSpacesChineseDashesAndInvalidUtf8)
{
    // GBK bytes in a name: not UTF-8, so such names arrive only by drop, byte for byte.
    const fs::path folder = m_dir / "带 空格 -目录 \xC4\xE3";
    fs::create_directory(folder);
    const fs::path saved = m_dir / "输出 -目录";
    fs::create_directory(saved);

    const fs::path input = File(folder / "-分割 \xD6\xD0.txt", "0123456789");
    ShowPage("m_cut");
    Drop(Find("m_inputEdit"), {input});
    Split("RadioButton1", "SpinEdit1", Q("4"));
    EXPECT_EQ(TakeBoxes(), std::vector{kSplitDone});
    EXPECT_EQ(ReadFile(input.string() + "_1.txt"), "0123");
    EXPECT_EQ(ReadFile(input.string() + "_3.txt"), "89");

    const fs::path first = File(folder / "-甲 \xB1\xFB.txt", "[1]");
    const fs::path second = File(folder / "-乙 2.txt", "[2]");
    ShowPage("m_mer");
    Click("Button3");
    Drop(Find<QTableWidget>("ListView1")->viewport(), {first, second});
    Merge("RadioButton5", saved / "-合并 结果.txt");
    EXPECT_EQ(ReadFile(saved / "-合并 结果.txt"), "[1][2]");
    // The error box shows such a name with only its invalid bytes replaced.
    const fs::path missing = folder / "-丙 \xB1\xFB.txt";
    Drop(Find<QTableWidget>("ListView1")->viewport(), {missing});
    Merge("RadioButton4", std::nullopt);
    EXPECT_EQ(TakeBoxes(), (std::vector{kMerged, CannotOpen(missing, "No such file or directory")}));

    const fs::path page = File(folder / "-替换 \xD6\xD0.txt", "abc");
    ShowPage("m_rep");
    Drop(Find<TRichEdit>("m_repRich")->viewport(), {page});
    ReplaceAndSave(Q("b"), Q("x"), saved / "-替换 后.txt");
    EXPECT_EQ(TakeBoxes(), std::vector{kSaveQuestion});
    EXPECT_EQ(ReadFile(saved / "-替换 后.txt"), "axc");

    EXPECT_EQ(Contents(folder).size(), 7u) << "inputs, three pieces, nothing else";
    EXPECT_EQ(ReadFile(input), "0123456789");
    EXPECT_EQ(ReadFile(page), "abc");
}

} // namespace
