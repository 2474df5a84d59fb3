/*
 * Turns a byte offset of a Text into a line and a column. It feeds the bytes before that offset,
 * whole or block by block from a file, to a PositionCounter, which counts LFs and then the
 * characters after the last one.
 */
#include "textio/textposition.h"

#include "textio/text.h"
#include "textio/textsource.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brasvel::textio
{

namespace
{

// Counts the lines and the characters of the last one, block after block.
class PositionCounter
{
public:
    void Feed(std::string_view bytes)
    {
        CharBoundaries characters(bytes, m_nextIsTrail);
        std::size_t lineStart = 0;
        for (const char* at = bytes.data();
             const void* lf = std::memchr(at, '\n', bytes.data() + bytes.size() - at);) {
            ++m_position.line;
            lineStart = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
            at = bytes.data() + lineStart;
            m_position.column = 1;
        }
        for (std::size_t i = lineStart; i < bytes.size(); ++i) {
            if (!characters.IsTrail(i))
                ++m_position.column;
        }
        // This is asked after the last byte, so positions still increase. It tells whether the
        // next block's first byte finishes a double-byte character begun in this one.
        m_nextIsTrail = characters.IsTrail(bytes.size());
    }
    TextPosition Position() const { return m_position; }

private:
    TextPosition m_position;
    bool m_nextIsTrail = false;
};

} // namespace

TextPosition PositionInText(std::string_view text, std::int64_t offset)
{
    PositionCounter counter;
    counter.Feed(text.substr(0, static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, text.size()))));
    return counter.Position();
}

TextPosition PositionInFile(const std::filesystem::path& file, std::int64_t offset)
{
    TextSource source(file);
    return ReadText(source, [offset](TextSource& text) {
        PositionCounter counter;
        std::vector<char> block(text.BlockSize());
        for (std::int64_t read = 0; read < offset;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(offset - read, block.size()));
            const std::size_t got = text.Read(block.data(), want);
            if (got == 0)
                break;
            counter.Feed({block.data(), got});
            read += static_cast<std::int64_t>(got);
        }
        return counter.Position();
    });
}

} // namespace brasvel::textio
