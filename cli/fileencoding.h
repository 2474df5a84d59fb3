#pragma once
// The commands keep each file's own encoding: what it is, what to call it, and the arguments put into it.

#include "cli/worksink.h"
#include "textio/textsource.h"

#include <string>
#include <string_view>

namespace brasvel::cli
{

// The encoding of the input `file`, read before the work (see textio::EncodingOfFile), telling `sink` the
// progress.
textio::FileEncoding EncodingOfInput(const std::string& file, WorkSink& sink);

// "UTF-8", "UTF-8 with a byte-order mark", "UTF-16 (little-endian, with a byte-order mark)",
// "code page 936", "ASCII".
std::string EncodingName(const textio::FileEncoding& encoding);

// Whether the bytes of a file in `encoding` may stand beside those of one in `other` in one text: the same
// form, or ASCII beside UTF-8 or the code page.
bool Compatible(const textio::FileEncoding& encoding, const textio::FileEncoding& other);

// The argument `name` (UTF-8, as the command line gives it) in the encoding of `file`. Bytes that are not
// UTF-8 are taken as they are for a file in the code page (a terminal in the code page gives them). Throws
// UsageError, naming the argument, when the encoding cannot hold it.
std::string ArgumentIn(std::string_view name, std::string_view argument, const textio::FileEncoding& encoding,
                       std::string_view file);

} // namespace brasvel::cli
