#pragma once
// The split operations: a file cut into numbered piece files written next to it (see piecename.h).
// Text files (by extension) are cut as text and never inside a double-byte character; other files are
// cut byte for byte. The text routes read the file in bounded blocks, never whole. A split is one unit:
// its pieces get their names only once the last is written, so a failure leaves the folder as it was.
// Each tells `progress` how many bytes of the input it has gone through, and stops (OperationCancelled)
// when it says so. Errors propagate as the platform's FileError types.

#include "platform/file.h"
#include "platform/progress.h"
#include "textio/textsource.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brasvel::split
{

enum class CutOutcome { Done, TooSmall, MarkerNotFound };

// Which way a split by size or into parts cuts the file.
enum class Route {
    ByExtension, // as text when the extension is one of TextExtensions, else byte for byte
    Text,
    Bytes,
};

// Whether a split of the file that asks for `route` cuts it as text.
bool CutsAsText(std::string_view inputPath, Route route = Route::ByExtension);

// The finished pieces of a split before they are put in place, to be read back.
class FinishedPieces
{
public:
    virtual ~FinishedPieces() = default;
    virtual std::int64_t Count() const = 0;
    // The size of piece `number` (from 1). Throws StreamReadError, FileOpenError.
    virtual std::int64_t SizeOf(std::int64_t number) const = 0;
    // Up to `count` bytes of piece `number` from `offset` within it, fewer only at its end. Throws
    // StreamReadError, FileOpenError.
    virtual std::size_t ReadAt(std::int64_t number, std::int64_t offset, char* buffer,
                               std::size_t count) const = 0;
};

// A file that belongs to the set of pieces (a list of checksums): written once the last piece is finished,
// and put in place with the pieces, or not at all.
struct Companion {
    std::filesystem::path target;
    // Writes the content; an exception drops the whole split.
    std::function<void(const FinishedPieces& pieces, platform::OutputFile& out)> write;
};

struct CutOptions {
    Route route = Route::ByExtension;
    // By size on the byte route: the remainder is a piece of its own, as on the text route, so that no
    // piece is larger than pieceSize; otherwise the last piece takes it.
    bool remainderApart = false;
    // By size on the text route: a piece ends at the last character boundary within pieceSize, so that none
    // is larger, instead of taking the rest of a character cut; a character larger than pieceSize throws
    // PieceSmallerThanCharacter. Needs ownEncoding.
    bool noneLarger = false;
    // Told the number of pieces written, if given.
    std::int64_t* pieceCount = nullptr;
    // Asked, with the number of pieces, once all are written and before any is put in place: false drops
    // them (OperationCancelled) and the folder stays as it was. Not given: they are put in place.
    std::function<bool(std::int64_t count)> beforeCommit = nullptr;
    // When given (what EncodingOfFile said of the input), the text routes cut the file's own bytes, mark
    // and all, on the characters of its encoding, and convert nothing: the pieces joined are the file.
    std::optional<textio::FileEncoding> ownEncoding = std::nullopt;
    // Committed together with the pieces, if given.
    std::optional<Companion> companion = std::nullopt;
    // The path the pieces are named after and written beside, when not the input's own: the input may lie
    // on read-only media, or be a copy of standard input.
    std::optional<std::string> piecesName = std::nullopt;
    // Piece numbers zero-padded to this many digits, so that a glob sorts them; 0 leaves them as they are.
    int digits = 0;
    // By size, a file not larger than pieceSize, and into parts, one part, give one piece, the whole file,
    // instead of TooSmall (the window tells the user there is nothing to cut; a script wants its piece).
    bool wholeWhenSmall = false;
};

// CutOptions::noneLarger met a character that a piece of pieceSize bytes cannot hold; nothing is written.
class PieceSmallerThanCharacter : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Pieces of `pieceSize` bytes; `fileSize` is what FileSizeOf gave for the input. TooSmall (nothing
// written) when fileSize <= pieceSize. Text files: the loaded text in pieces of
// pieceSize (one more byte where a piece would end on a lead byte), the remainder a piece of its own.
// Other files: CutBinary with fileSize div pieceSize pieces, the last taking the remainder (unless
// options.remainderApart). Requires pieceSize > 0.
CutOutcome CutBySize(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize,
                     platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Exactly `parts` pieces where the content allows: pieces 1..parts-1 of size div parts, the last one
// the rest; a text that runs out early (the guard bytes) gives fewer. The size is fileSize on the
// byte-exact route, the length of the loaded text on the text route. TooSmall
// (nothing written) for one part, an empty file, or more parts than bytes. Requires parts > 0.
CutOutcome CutIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts,
                        platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Text splits that keep lines whole, whatever the extension (the route of `options` is not asked): pieces end
// after a line break (LF, so CR LF stays together) where they can. By size: each piece holds as many whole
// lines as fit in pieceSize bytes, and a line longer than that is cut into pieces of at most pieceSize bytes
// that end before a character that would not fit (a piece of size 1 holds a double-byte character whole).
// TooSmall (nothing written) when fileSize <= pieceSize.
CutOutcome CutLinesBySize(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize,
                          platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Into parts: piece k ends at the first line end at or after k * (length div parts) that lies past the end
// of piece k - 1, the last piece at the end of the text; so `parts` pieces, unless the text has fewer
// lines. TooSmall (nothing written) as for CutIntoParts.
CutOutcome CutLinesIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts,
                             platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Byte-exact: `count` pieces, 1..count-1 of pieceSize bytes and the last all the rest of fileSize.
// Streams in bounded blocks; never holds a piece in memory. Throws FileOpenError, FileCreateError,
// StreamReadError (the input is shorter than fileSize), StreamWriteError.
void CutBinary(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize, std::int64_t count,
               platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// One piece, the whole file byte for byte: what CutOptions::wholeWhenSmall gives. Throws as CutBinary.
CutOutcome CutWhole(std::string_view inputPath, std::int64_t fileSize,
                    platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Byte for byte from a stream read to its end (standard input), where nothing is known in advance: pieces
// of pieceSize bytes, the remainder a piece of its own, a stream of pieceSize bytes or less one piece (an
// empty one for an empty stream). The pieces are named as those of an input called piecesName would be.
// Holds one block in memory. Returns the number of pieces. Throws FileCreateError, StreamReadError,
// StreamWriteError, OperationCancelled (nothing is in place then). Requires pieceSize > 0.
std::int64_t CutStreamBySize(platform::InputFile& input, std::string_view piecesName, std::int64_t pieceSize,
                             platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

// Cuts the loaded text (whatever the extension) before every occurrence of the marker that does not
// begin on the second byte of a double-byte character. MarkerNotFound (nothing written, the file not
// read when the marker is empty) when the marker is empty or never occurs. The route of `options` is not
// asked: this split is always one of text.
CutOutcome CutByString(std::string_view inputPath, std::string_view marker,
                       platform::ProgressSink* progress = nullptr, const CutOptions& options = {});

} // namespace brasvel::split
