#pragma once
// The Text of a file, as LoadText makes it, read front to back in bounded blocks and never held whole.

#include "platform/codepage.h"
#include "platform/file.h"
#include "textio/characterform.h"
#include "textio/textfile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace brasvel::textio
{

// How much of a Text, or of the file under it, passes through memory at a time.
inline constexpr std::size_t kTextBlockSize = std::size_t{1} << 20;

// Sets the block size of every TextSource made afterwards (tests cut at block boundaries with 1, 2, 3 ...);
// 0 restores kTextBlockSize.
void SetTextBlockSize(std::size_t size);

// Thrown by TextSource::Read when a file taken for UTF-8 turns out not to be: its Text is then the file's
// own bytes. ReadText deals with it.
struct NotUtf8 {
};

// A file's own encoding, for work that keeps it: FF FE is UTF-16; EF BB BF, or no mark and well-formed UTF-8
// with a byte above 7F, is UTF-8; anything else is the ANSI code page.
struct FileEncoding {
    CharacterForm form = CharacterForm::CodePage;
    TextEncoding mark = teNone;
    // No mark and no byte above 7F: the file is the code page's text and UTF-8 alike.
    bool ascii = false;

    std::int64_t MarkLength() const { return mark == teUtf16 ? 2 : mark == teUtf8 ? 3 : 0; }
};

// Reads the mark, and a file without one up to its first byte that is not UTF-8 (GBK text fails within its
// first Chinese character) or to its end. Tells `progress` the file offset reached. Throws FileOpenError,
// StreamReadError, OperationCancelled.
FileEncoding EncodingOfFile(const std::filesystem::path& fileName, platform::Progress* progress = nullptr);

class TextSource
{
public:
    // Opens the file and reads its mark. A file with a UTF-16 mark is converted; any other is converted as
    // UTF-8 when its first non-ASCII character is well-formed UTF-8, else (and when it is all ASCII) its
    // Text is its own bytes after the mark. Reading tells `progress` the file offset reached (Read throws
    // OperationCancelled), and, the first time a conversion reaches the end, what it could not write as
    // itself, if anything (Read throws what the sink throws then). Throws FileOpenError, StreamReadError.
    explicit TextSource(const std::filesystem::path& fileName, platform::Progress* progress = nullptr);
    // A Text that is the file's own bytes, mark included, never converted; `own` (what EncodingOfFile
    // said) tells where its characters may be cut.
    TextSource(const std::filesystem::path& fileName, const FileEncoding& own,
               platform::Progress* progress = nullptr);
    ~TextSource();
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    TextEncoding Encoding() const { return m_encoding; }
    // How the bytes of the Text form characters: the code page, unless the Text is a file's own bytes.
    CharacterForm Form() const { return m_form; }
    // The bytes of a mark at the Text's start (only a Text of a file's own bytes holds one): no search
    // looks inside it.
    std::int64_t MarkInText() const { return m_markInText; }
    std::size_t BlockSize() const { return m_blockSize; }

    // Whether the Text is the file's bytes from TextStart() to its end: a range of the Text is then a range
    // of File(), and may be copied without reading it.
    bool IsFileBytes() const { return !m_encoder; }
    std::int64_t TextStart() const { return m_textStart; }
    const platform::InputFile& File() const { return m_file; }
    std::int64_t FileSize() const { return m_fileSize; }
    platform::Progress* ProgressMeter() const { return m_progress; }
    // The length of a Text of the file's own bytes.
    std::int64_t FileBytesLength() const { return m_fileSize - m_textStart; }

    // The next bytes of the Text, up to `capacity` (at most a block's worth at a time); 0 at its end.
    // Throws StreamReadError, NotUtf8.
    std::size_t Read(char* buffer, std::size_t capacity);

    // The length of the Text: the file's, or for a converted Text a counting pass over the file, after which
    // it is read again from its first byte; call it before reading. Throws StreamReadError, NotUtf8.
    std::int64_t Length();

    // Reads the Text again from its first byte.
    void Rewind();
    // After NotUtf8: the Text is the file's own bytes after the mark from now on, read from the first.
    void TakeFileBytes();

private:
    std::size_t ReadConverted(char* buffer, std::size_t capacity);
    void ReadRaw();
    void ReadUtf16Units();
    bool FirstNonAsciiIsUtf8();
    void StartConversion();

    std::filesystem::path m_fileName;
    platform::InputFile m_file;
    platform::Progress* m_progress;
    std::int64_t m_fileSize = 0;
    TextEncoding m_encoding = teNone;
    CharacterForm m_form = CharacterForm::CodePage;
    std::int64_t m_markInText = 0;
    std::int64_t m_textStart = 0;
    std::size_t m_blockSize;

    std::int64_t m_readAt = 0; // the file offset of the next raw byte to read

    // Converted Texts: the file's bytes in, the converter's output out.
    std::unique_ptr<platform::AnsiEncoder> m_encoder;
    std::vector<char> m_raw;
    std::size_t m_rawBegin = 0;
    std::size_t m_rawEnd = 0;
    bool m_rawDone = false;        // nothing follows what m_raw holds
    bool m_converted = false;      // everything is written out
    bool m_lossesTold = false;     // a conversion to the end has told its losses
    std::vector<char16_t> m_units; // UTF-16 files: the units read
    std::size_t m_unitBegin = 0;
    std::size_t m_unitEnd = 0;
    int m_oddByte = -1; // UTF-16: the first byte of a unit whose second is still to come
};

// Runs `read(source)` over the Text of the file, and again over the file's own bytes when the file taken for
// UTF-8 turns out not to be; `read` must undo what its first run did before it throws on.
template <typename Read> auto ReadText(TextSource& source, Read&& read)
{
    try {
        return read(source);
    } catch (const NotUtf8&) {
        source.TakeFileBytes();
        return read(source);
    }
}

} // namespace brasvel::textio
