#include "textio/textsource.h"

#include "platform/fileerror.h"

#include <algorithm>
#include <atomic>

namespace brasvel::textio
{

using platform::AnsiEncoder;

namespace
{

std::atomic<std::size_t> g_blockSize{kTextBlockSize};

// The index of the first byte of `bytes` above 7F, or its size.
std::size_t AsciiPrefix(const char* bytes, std::size_t size)
{
    constexpr std::size_t kChunk = 64;
    std::size_t i = 0;
    // Whole chunks are tested with one OR, which the compiler turns into vector code.
    for (; i + kChunk <= size; i += kChunk) {
        unsigned char any = 0;
        for (std::size_t k = 0; k < kChunk; ++k)
            any |= static_cast<unsigned char>(bytes[i + k]);
        if (any & 0x80)
            break;
    }
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

void SetTextBlockSize(std::size_t size)
{
    g_blockSize = size ? size : kTextBlockSize;
}

TextSource::TextSource(const std::filesystem::path& fileName, platform::Progress* progress)
    : m_fileName(fileName), m_file(fileName), m_progress(progress), m_fileSize(m_file.Size()),
      m_blockSize(g_blockSize)
{
    unsigned char head[3] = {};
    const std::size_t got = m_file.ReadAt(0, reinterpret_cast<char*>(head), 3);
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        m_encoding = teUtf16;
        m_textStart = 2;
    } else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        m_encoding = teUtf8;
        m_textStart = 3;
    }
    m_fileSize = std::max(m_fileSize, m_textStart);
    m_readAt = m_textStart;
    if (m_encoding == teUtf16 || FirstNonAsciiIsUtf8())
        StartConversion();
}

TextSource::TextSource(const std::filesystem::path& fileName, const FileEncoding& own,
                       platform::Progress* progress)
    : m_fileName(fileName), m_file(fileName), m_progress(progress), m_fileSize(m_file.Size()),
      m_encoding(own.mark), m_form(own.form), m_markInText(std::min(own.MarkLength(), m_fileSize)),
      m_blockSize(g_blockSize)
{
}

TextSource::~TextSource() = default;

FileEncoding EncodingOfFile(const std::filesystem::path& fileName, platform::Progress* progress)
{
    platform::InputFile file(fileName);
    const std::int64_t size = file.Size();
    unsigned char head[3] = {};
    const std::size_t got = file.ReadAt(0, reinterpret_cast<char*>(head), 3);
    FileEncoding encoding;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        encoding.form = CharacterForm::Utf16;
        encoding.mark = teUtf16;
        return encoding;
    }
    if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        encoding.form = CharacterForm::Utf8;
        encoding.mark = teUtf8;
        return encoding;
    }
    // The whole file: a UTF-8 text is cut as UTF-8 only when no byte of it says otherwise.
    Utf8Check check;
    std::vector<char> block(static_cast<std::size_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(size, 1), g_blockSize.load())));
    for (std::int64_t offset = 0; offset < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, block.size()));
        if (file.ReadAt(offset, block.data(), want) != want)
            throw platform::StreamReadError();
        offset += static_cast<std::int64_t>(want);
        if (progress)
            progress->Tell(offset);
        if (!check.Feed({block.data(), want}))
            return encoding;
    }
    if (!check.SawNonAscii())
        encoding.ascii = true;
    else if (check.Finish())
        encoding.form = CharacterForm::Utf8;
    return encoding;
}

// Decides between UTF-8 and the file's own bytes from the first character that is not ASCII. Text in an ANSI
// code page fails at its first double-byte character; all-ASCII text is the same either way. A later
// malformed sequence is found while converting (NotUtf8).
bool TextSource::FirstNonAsciiIsUtf8()
{
    std::vector<char> block(m_blockSize);
    for (std::int64_t offset = m_textStart; offset < m_fileSize;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(m_fileSize - offset, m_blockSize));
        if (m_file.ReadAt(offset, block.data(), want) != want)
            throw platform::StreamReadError();
        const std::size_t ascii = AsciiPrefix(block.data(), want);
        if (ascii < want) {
            char sequence[4] = {};
            const std::size_t length = m_file.ReadAt(offset + static_cast<std::int64_t>(ascii), sequence, 4);
            return platform::StartsWithUtf8Character({sequence, length});
        }
        offset += static_cast<std::int64_t>(want);
    }
    return false;
}

void TextSource::StartConversion()
{
    m_encoder = std::make_unique<AnsiEncoder>(m_encoding == teUtf16 ? AnsiEncoder::From::Utf16
                                                                    : AnsiEncoder::From::Utf8);
    m_raw.resize(m_blockSize);
    if (m_encoding == teUtf16)
        m_units.resize(m_blockSize / 2 + 1);
    m_rawBegin = m_rawEnd = 0;
    m_unitBegin = m_unitEnd = 0;
    m_rawDone = m_readAt >= m_fileSize;
    m_converted = false;
    m_oddByte = -1;
}

void TextSource::Rewind()
{
    m_readAt = m_textStart;
    if (m_encoder)
        StartConversion();
}

void TextSource::TakeFileBytes()
{
    m_encoder.reset();
    m_raw = {};
    m_units = {};
    m_readAt = m_textStart;
}

std::size_t TextSource::Read(char* buffer, std::size_t capacity)
{
    capacity = std::min(capacity, m_blockSize);
    if (m_encoder)
        return ReadConverted(buffer, capacity);
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(m_fileSize - m_readAt, capacity));
    if (m_file.ReadAt(m_readAt, buffer, want) != want)
        throw platform::StreamReadError();
    m_readAt += static_cast<std::int64_t>(want);
    if (m_progress)
        m_progress->Tell(m_readAt);
    return want;
}

void TextSource::ReadRaw()
{
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(m_fileSize - m_readAt, m_blockSize));
    if (m_file.ReadAt(m_readAt, m_raw.data(), want) != want)
        throw platform::StreamReadError();
    m_readAt += static_cast<std::int64_t>(want);
    if (m_progress)
        m_progress->Tell(m_readAt);
    m_rawBegin = 0;
    m_rawEnd = want;
    m_rawDone = m_readAt >= m_fileSize;
}

// UTF-16 little-endian units, a zero unit as any other; an odd last byte is a unit of its own.
void TextSource::ReadUtf16Units()
{
    ReadRaw();
    m_unitBegin = m_unitEnd = 0;
    std::size_t i = 0;
    int low = m_oddByte;
    m_oddByte = -1;
    for (; i < m_rawEnd; ++i) {
        const auto byte = static_cast<unsigned char>(m_raw[i]);
        if (low < 0) {
            low = byte;
            continue;
        }
        m_units[m_unitEnd++] = static_cast<char16_t>(low | (byte << 8));
        low = -1;
    }
    if (low >= 0 && m_rawDone)
        m_units[m_unitEnd++] = static_cast<char16_t>(low);
    else if (low >= 0)
        m_oddByte = low;
}

std::size_t TextSource::ReadConverted(char* buffer, std::size_t capacity)
{
    char* target = buffer;
    char* const targetEnd = buffer + capacity;
    while (target == buffer && !m_converted) {
        AnsiEncoder::Result result;
        if (m_encoding == teUtf16) {
            if (m_unitBegin == m_unitEnd && !m_rawDone)
                ReadUtf16Units();
            const char16_t* source = m_units.data() + m_unitBegin;
            result = m_encoder->Convert(source, m_units.data() + m_unitEnd, target, targetEnd, m_rawDone);
            m_unitBegin = static_cast<std::size_t>(source - m_units.data());
        } else {
            if (m_rawBegin == m_rawEnd && !m_rawDone)
                ReadRaw();
            const char* source = m_raw.data() + m_rawBegin;
            result = m_encoder->Convert(source, m_raw.data() + m_rawEnd, target, targetEnd, m_rawDone);
            m_rawBegin = static_cast<std::size_t>(source - m_raw.data());
        }
        if (result == AnsiEncoder::Result::Malformed)
            throw NotUtf8{};
        if (result == AnsiEncoder::Result::TargetFull)
            break;
        m_converted = m_rawDone;
    }
    // Only a conversion that reached the end is known to be the Text: a file taken for UTF-8 may turn out not
    // to be, and a second pass over the same file tells nothing new.
    if (m_converted && !m_lossesTold && m_progress) {
        m_lossesTold = true;
        if (m_encoder->Losses().Any())
            m_progress->TellLosses(m_fileName, m_encoder->Losses());
    }
    return static_cast<std::size_t>(target - buffer);
}

std::int64_t TextSource::Length()
{
    if (!m_encoder)
        return FileBytesLength();
    // A counting pass: the Text is converted into a scratch block and thrown away.
    Rewind();
    std::vector<char> block(m_blockSize);
    std::int64_t length = 0;
    while (const std::size_t got = Read(block.data(), block.size()))
        length += static_cast<std::int64_t>(got);
    Rewind();
    return length;
}

} // namespace brasvel::textio
