#pragma once
// Find and replace on a Text.

#include "platform/progress.h"
#include "textio/characterform.h"
#include "textio/text.h"

#include <cstdint>
#include <string_view>

namespace brasvel::replace
{

// Replaces every non-overlapping occurrence of `oldString`, left to right, that does not begin on the second
// byte of a double-byte character, by `newString`. After each occurrence the rest of the text is judged on
// its own by the lead-byte test. The new string is never searched again. An empty `oldString` leaves the text
// as it is. Linear in the text and the number of occurrences. Tells `progress` how far it has come and
// throws OperationCancelled when it says stop; puts the number of occurrences replaced in `count` if given.
// With another `form`, `text` is a whole file in that encoding (mark included) and occurrences begin on its
// characters: in UTF-16 on even positions.
textio::Text ReplaceOccurrences(std::string_view text, std::string_view oldString, std::string_view newString,
                                platform::ProgressSink* progress = nullptr, std::int64_t* count = nullptr,
                                textio::CharacterForm form = textio::CharacterForm::CodePage);

} // namespace brasvel::replace
