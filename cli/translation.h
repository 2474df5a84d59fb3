#pragma once
// Messages in the user's language, through gettext's catalogs; English where there is no catalog (and on
// Windows, which has no libintl here).

#include <initializer_list>
#include <string>
#include <string_view>

namespace brasvel::cli
{

// Takes the language from the locale (LC_ALL, LC_MESSAGES, LANG) and opens the catalogs: those beside the
// program in the build folder, else those of the prefix it is installed in.
void StartTranslation();

// `message` in the user's language, or as it is.
const char* Translated(const char* message);

// The form of `one` or `many` that fits the count `n`, in the user's language.
const char* Plural(const char* one, const char* many, unsigned long n);

// `format` with {1}, {2}, ... replaced by the arguments, so that a translation may put them in its own
// order.
std::string Format(std::string_view format, std::initializer_list<std::string_view> arguments);

} // namespace brasvel::cli

// The marks xgettext looks for: _() translates now, N_() only marks a text translated later.
#define _(message) ::brasvel::cli::Translated(message)
#define N_(message) message
