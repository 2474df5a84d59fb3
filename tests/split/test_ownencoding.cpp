// The text splits over a file's own bytes in UTF-8 and UTF-16: the pieces the plain rules give on the whole
// file, for every block size.
#include "split/cut.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "support/testsupport.h"
#include "textio/characterform.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace
{
using namespace brasvel::split;
using brasvel::platform::TextOfPath;
using brasvel::test::PieceContents;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::Utf16Bytes;
using brasvel::test::WriteFile;
using brasvel::textio::CharacterForm;
namespace textio = brasvel::textio;

// Where a character begins (and the end), read plainly from the whole file.
std::vector<bool> Boundaries(std::string_view file, CharacterForm form)
{
    // Every offset starts out as a start, and the offset one past the end always stays one, so
    // scans that move forward stop at the end at the latest.
    std::vector<bool> starts(file.size() + 1, true);
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (form == CharacterForm::Utf8) {
            // In UTF-8 every byte except a continuation byte (10xxxxxx) begins a character.
            starts[i] = (static_cast<unsigned char>(file[i]) & 0xC0) != 0x80;
        } else if (i % 2 == 1) {
            // In UTF-16 an odd offset is the second byte of a code unit and never begins a
            // character.
            starts[i] = false;
        } else if (i >= 2 && i + 1 < file.size()) {
            const auto high = static_cast<unsigned char>(file[i - 1]);
            const auto low = static_cast<unsigned char>(file[i + 1]);
            starts[i] = !(high >= 0xD8 && high <= 0xDB && low >= 0xDC && low <= 0xDF);
        }
    }
    return starts;
}

std::vector<std::size_t> LineEnds(std::string_view file, CharacterForm form)
{
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '\n')
            continue;
        // A UTF-8 line feed byte ends a line; in UTF-16 only a whole unit counts (0A at an even
        // offset followed by a zero byte), so 0A 00 straddling two units is not a line end. Each
        // end is stored one past the line feed, in ascending order.
        if (form == CharacterForm::Utf8)
            ends.push_back(i + 1);
        else if (i % 2 == 0 && i + 1 < file.size() && file[i + 1] == '\0')
            ends.push_back(i + 2);
    }
    return ends;
}

// Cuts must be ascending; the rest after the last cut always becomes the final piece.
std::vector<std::string> Pieces(std::string_view file, const std::vector<std::size_t>& cuts)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        pieces.emplace_back(file.substr(start, cut - start));
        start = cut;
    }
    pieces.emplace_back(file.substr(start));
    return pieces;
}

// Pieces of `size`, each ending on the next character boundary; piece `maxPieces` takes the rest.
std::vector<std::string> BySize(std::string_view file, CharacterForm form, std::size_t size,
                                std::size_t maxPieces)
{
    const auto starts = Boundaries(file, form);
    std::vector<std::size_t> cuts;
    // Makes at most maxPieces - 1 cuts, so the last allowed piece takes whatever remains.
    for (std::size_t start = 0; cuts.size() + 1 < maxPieces;) {
        std::size_t cut = std::min(start + size, file.size());
        // A cut inside a character moves forward to the next boundary, so the piece may be longer
        // than size.
        while (!starts[cut])
            ++cut;
        // A cut at the very end would leave an empty last piece, so the loop stops there.
        if (cut == file.size())
            break;
        cuts.push_back(start = cut);
    }
    return Pieces(file, cuts);
}

std::vector<std::string> LinesBySize(std::string_view file, CharacterForm form, std::size_t size)
{
    const auto starts = Boundaries(file, form);
    const auto ends = LineEnds(file, form);
    std::vector<std::size_t> cuts;
    for (std::size_t start = 0; file.size() - start > size;) {
        std::size_t cut = start + size;
        const auto after = std::upper_bound(ends.begin(), ends.end(), cut);
        // The latest line end in (start, start + size] wins; a line end at start itself would give
        // an empty piece, so it is not used.
        if (after != ends.begin() && *(after - 1) > start) {
            cut = *(after - 1);
        } else if (!starts[cut]) {
            std::size_t back = cut;
            while (!starts[back])
                --back;
            if (back > start) {
                cut = back;
            } else {
                while (!starts[cut])
                    ++cut;
            }
        }
        // A cut at or past the end would give an empty last piece, so the rest stays as one piece.
        if (cut >= file.size())
            break;
        cuts.push_back(start = cut);
    }
    return Pieces(file, cuts);
}

std::vector<std::string> LinesIntoParts(std::string_view file, CharacterForm form, std::size_t parts)
{
    const auto ends = LineEnds(file, form);
    const std::size_t share = file.size() / parts;
    std::vector<std::size_t> cuts;
    for (std::size_t k = 1; k < parts; ++k) {
        // Targets k * share but never the previous cut or earlier; lower_bound then takes the
        // first line end at or past it, which is the same rule as ReferenceIntoParts.
        const std::size_t target = std::max(k * share, cuts.empty() ? 1 : cuts.back() + 1);
        const auto end = std::lower_bound(ends.begin(), ends.end(), target);
        // A line end at the end of the file would leave an empty last piece, so cutting stops and
        // fewer pieces can result.
        if (end == ends.end() || *end >= file.size())
            break;
        cuts.push_back(*end);
    }
    return Pieces(file, cuts);
}

std::vector<std::string> AtMarker(std::string_view file, CharacterForm form, std::string_view marker,
                                  std::size_t mark)
{
    const auto starts = Boundaries(file, form);
    std::vector<std::size_t> cuts;
    // The search starts at mark so the leading mark is never matched; the search moves on one byte
    // at a time, so overlapping finds are seen too.
    for (std::size_t at = file.find(marker, mark); at != std::string_view::npos;
         at = file.find(marker, at + 1)) {
        // A find counts only if it begins a character and does not overlap the marker of the
        // previous cut; each cut puts the marker at the start of the next piece.
        if (starts[at] && (cuts.empty() || at >= cuts.back() + marker.size()))
            cuts.push_back(at);
    }
    return Pieces(file, cuts);
}

struct Sample {
    const char* name;
    std::string file;
    CharacterForm form;
    // Sample file bytes keep any leading mark; form is what EncodingOfFile must report for them.
    std::string marker; // in the file's encoding
};

std::vector<Sample> Samples()
{
    const std::u16string text =
        u"你好 \U0001F600\r\n世界\n\n长长长长长长长长\U0001F600\U0001F600\U0001F600 ab\nx";
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80\r\n\xE4\xB8\x96\xE7\x95\x8C\n\n"
                             "\xE9\x95\xBF\xE9\x95\xBF\xE9\x95\xBF\xE9\x95\xBF\xE9\x95\xBF"
                             "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80 ab\nx";
    // 0A 00 at odd positions too (U+0A41 U+0A00 are 41 0A 00 0A), surrogates alone, an odd last byte.
    const std::u16string odd = {0x0A41, 0x0A00, u'\n',  0xD83D, 0xDE00, 0x0A41,
                                0x0A00, u' ',   0xDE00, 0xD83D, u'\n'};
    return {
        {"utf-8", utf8, CharacterForm::Utf8, "\xE4\xB8\x96"},
        {"utf-8 mark", "\xEF\xBB\xBF" + utf8 + utf8, CharacterForm::Utf8, "\xF0\x9F\x98\x80"},
        {"utf-16", "\xFF\xFE" + Utf16Bytes(text) + Utf16Bytes(text), CharacterForm::Utf16,
         Utf16Bytes(u"\U0001F600")},
        {"utf-16 odd", "\xFF\xFE" + Utf16Bytes(odd) + Utf16Bytes(odd) + "A", CharacterForm::Utf16,
         Utf16Bytes(u"\n")},
    };
}

class OwnEncoding : public testing::TestWithParam<std::size_t>
{
protected:
    // Puts the block size back to 0 even when an assertion ends the test early.
    void TearDown() override { textio::SetTextBlockSize(0); }
};

TEST_P(OwnEncoding, PiecesAreThoseOfThePlainRules)
{
    // The code page must not matter: 936's lead bytes cover most bytes of UTF-8 and UTF-16 text.
    brasvel::platform::SetAnsiCodePage(936);
    textio::SetTextBlockSize(GetParam());
    for (const Sample& sample : Samples()) {
        // The byte size given to every cutter is the whole file, mark included.
        const auto size = static_cast<std::int64_t>(sample.file.size());
        // The length of the leading mark, chosen by its first byte: 2 for the UTF-16 samples, 3
        // for the marked UTF-8 one, and 0 when there is none.
        const std::size_t mark = sample.file[0] == '\xFF' ? 2 : sample.file[0] == '\xEF' ? 3 : 0;
        // Writes the sample to a fresh directory and sends the cut through the text route with the
        // file's own detected encoding. It then runs the given cutter and compares the pieces read
        // back with the expected ones.
        const auto check = [&](const std::string& label, const std::vector<std::string>& expected,
                               const auto& cut) {
            TempDir dir;
            const std::string input = TextOfPath(dir / "t.txt");
            WriteFile(dir / "t.txt", sample.file);
            CutOptions options;
            options.route = Route::Text;
            options.ownEncoding = textio::EncodingOfFile(dir / "t.txt");
            // Checks the detected form first, so a wrong detection stops the check before any
            // piece is compared.
            ASSERT_EQ(options.ownEncoding->form, sample.form) << sample.name;
            ASSERT_EQ(cut(input, options), CutOutcome::Done) << sample.name << " " << label;
            const auto pieces = PieceContents(dir / "t.txt");
            EXPECT_EQ(pieces, expected) << sample.name << " " << label << ", blocks of " << GetParam();
        };
        for (std::int64_t piece = 1; piece <= 9; ++piece) {
            const std::string label = std::to_string(piece);
            const auto n = static_cast<std::size_t>(piece);
            // SIZE_MAX puts no limit on the piece count, so by-size cuts go on until the end.
            check("by size " + label, BySize(sample.file, sample.form, n, SIZE_MAX),
                  [&](const std::string& in, const CutOptions& o) {
                      return CutBySize(in, size, piece, nullptr, o);
                  });
            check("lines by size " + label, LinesBySize(sample.file, sample.form, n),
                  [&](const std::string& in, const CutOptions& o) {
                      return CutLinesBySize(in, size, piece, nullptr, o);
                  });
        }
        for (std::int64_t parts = 2; parts <= 6; ++parts) {
            const std::string label = std::to_string(parts);
            const auto n = static_cast<std::size_t>(parts);
            // Into parts is read as by size with share file.size() / parts and at most parts
            // pieces; e.g. 10 bytes in 3 parts gives pieces of 3, 3 and the remaining 4, moved
            // forward to character boundaries.
            check("into parts " + label, BySize(sample.file, sample.form, sample.file.size() / n, n),
                  [&](const std::string& in, const CutOptions& o) {
                      return CutIntoParts(in, size, parts, nullptr, o);
                  });
            check("lines into parts " + label, LinesIntoParts(sample.file, sample.form, n),
                  [&](const std::string& in, const CutOptions& o) {
                      return CutLinesIntoParts(in, size, parts, nullptr, o);
                  });
        }
        check("at marker", AtMarker(sample.file, sample.form, sample.marker, mark),
              [&](const std::string& in, const CutOptions& o) {
                  return CutByString(in, sample.marker, nullptr, o);
              });
    }
}

// The small block sizes put block edges inside multi-byte characters and surrogate pairs; 0 is the
// value TearDown restores.
INSTANTIATE_TEST_SUITE_P(BlockSizes, OwnEncoding, testing::Values(1, 2, 3, 5, 64, 0),
                         [](const auto& info) { return "blocks_of_" + std::to_string(info.param); });

} // namespace
