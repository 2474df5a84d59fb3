/*
 * Finds an input file's encoding while reporting progress against the file's size, and names an
 * encoding for messages. Decides whether the bytes of two encodings may share one text. Re-encodes
 * a UTF-8 command-line argument into a file's encoding, throwing UsageError when that encoding
 * cannot hold it.
 */
#include "cli/fileencoding.h"

#include "cli/messages.h"
#include "cli/translation.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "textio/characterform.h"

namespace brasvel::cli
{

textio::FileEncoding EncodingOfInput(const std::string& file, WorkSink& sink)
{
    const std::filesystem::path path = platform::PathFromText(file);
    platform::Progress progress(&sink, 0);
    std::error_code ec;
    // A size that cannot be read gives a total of zero rather than an error; the encoding is still
    // read.
    const auto size = std::filesystem::file_size(path, ec);
    progress.SetTotal(ec ? 0 : static_cast<std::int64_t>(size));
    return textio::EncodingOfFile(path, &progress);
}

std::string EncodingName(const textio::FileEncoding& encoding)
{
    switch (encoding.form) {
    case textio::CharacterForm::Utf16:
        return _("UTF-16 (little-endian, with a byte-order mark)");
    case textio::CharacterForm::Utf8:
        return encoding.mark == textio::teUtf8 ? _("UTF-8 with a byte-order mark") : "UTF-8";
    case textio::CharacterForm::CodePage:
        break;
    }
    // The code-page form falls out of the switch: ASCII-only text is named "ASCII", any other text
    // by the current ANSI code page number, for example "code page 1252".
    return encoding.ascii ? std::string("ASCII")
                          : Format(_("code page {1}"), {std::to_string(platform::AnsiCodePage())});
}

bool Compatible(const textio::FileEncoding& encoding, const textio::FileEncoding& other)
{
    if (encoding.form == other.form)
        return true;
    const auto eightBit = [](const textio::FileEncoding& e) {
        return e.form != textio::CharacterForm::Utf16;
    };
    // Example: an ASCII file in the code-page form beside a UTF-8 file: the forms differ, but the
    // first is ASCII and the other is not UTF-16, so the result is true. UTF-16 beside ASCII gives
    // false.
    return (encoding.ascii && eightBit(other)) || (other.ascii && eightBit(encoding));
}

std::string ArgumentIn(std::string_view name, std::string_view argument, const textio::FileEncoding& encoding,
                       std::string_view file)
{
    const std::string quotedFile = Quoted(file);
    std::string converted;
    switch (encoding.form) {
    case textio::CharacterForm::Utf8: {
        textio::Utf8Check check;
        // Both the bytes fed and the end must pass, so an argument that stops in the middle of a
        // sequence is refused too.
        if (!check.Feed(argument) || !check.Finish())
            throw UsageError(Format(_("{1}: not UTF-8, the encoding of {2}"), {name, quotedFile}));
        return std::string(argument);
    }
    case textio::CharacterForm::Utf16:
        if (!textio::Utf8ToUtf16Bytes(argument, converted))
            throw UsageError(Format(_("{1}: not UTF-8, so not to be written in UTF-16, the encoding of {2}"),
                                    {name, quotedFile}));
        return converted;
    case textio::CharacterForm::CodePage:
        break;
    }
    platform::ConversionLosses losses;
    // When the conversion does not succeed, the argument's bytes are returned unchanged.
    if (!platform::Utf8ToAnsi(argument, converted, &losses))
        return std::string(argument);
    if (losses.Any()) {
        // The character reported is the one lost earliest in the argument. For example, a question
        // mark first at 5 and a best fit first at 2 name the best-fit character.
        const bool questionMarkFirst =
            losses.questionMarks.characters > 0 &&
            (losses.bestFit.characters == 0 || losses.questionMarks.firstAt < losses.bestFit.firstAt);
        const char32_t lost = questionMarkFirst ? losses.questionMarks.first : losses.bestFit.first;
        throw UsageError(Format(_("{1}: {2} has no form in code page {3}, the encoding of {4}"),
                                {name, CodePoint(lost), std::to_string(platform::AnsiCodePage()), quotedFile}));
    }
    return converted;
}

} // namespace brasvel::cli
