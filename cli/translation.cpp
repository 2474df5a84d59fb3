/*
 * Wraps gettext when BRASVEL_GETTEXT is defined and passes messages through unchanged otherwise.
 * With gettext, StartTranslation binds the catalog domain that Translated and Plural then look up,
 * and Format fills numbered placeholders so a translation can reorder its arguments.
 */
#include "cli/translation.h"

#ifdef BRASVEL_GETTEXT
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string_view>
#include <filesystem>
#include <system_error>
#endif

namespace brasvel::cli
{

namespace
{
#ifdef BRASVEL_GETTEXT
constexpr const char* kDomain = "brasvel-cli";

std::filesystem::path CatalogFolder()
{
    std::error_code error;
    // The catalogs are looked for beside the running program: for /opt/x/bin/prog it tries
    // /opt/x/bin/locale, then /opt/x/share/locale, then BRASVEL_LOCALEDIR, which is also used when
    // /proc/self/exe cannot be read.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return BRASVEL_LOCALEDIR;
    const std::filesystem::path beside = program.parent_path() / "locale";
    if (std::filesystem::is_directory(beside, error))
        return beside;
    const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "locale";
    return std::filesystem::is_directory(installed, error) ? installed : std::filesystem::path(BRASVEL_LOCALEDIR);
}
#endif
} // namespace

void StartTranslation()
{
#ifdef BRASVEL_GETTEXT
    // Only the language and the character set: numbers and the rest keep the C locale's rules.
    const char* const language = std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    // The one Chinese catalog serves every Chinese locale.
    if (language && std::string_view(language).starts_with("zh") && !std::getenv("LANGUAGE"))
        ::setenv("LANGUAGE", "zh_CN", 0);
    ::bindtextdomain(kDomain, CatalogFolder().c_str());
    ::textdomain(kDomain);
#endif
}

const char* Translated(const char* message)
{
#ifdef BRASVEL_GETTEXT
    return ::gettext(message);
#else
    return message;
#endif
}

const char* Plural(const char* one, const char* many, unsigned long n)
{
#ifdef BRASVEL_GETTEXT
    return ::ngettext(one, many, n);
#else
    // Without catalogs English rules apply: only a count of 1 takes `one`, so 0 takes `many`.
    return n == 1 ? one : many;
#endif
}

std::string Format(std::string_view format, std::initializer_list<std::string_view> arguments)
{
    std::string text;
    text.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only a single digit from 1 to 9 between braces counts: "{0}", "{10}" or an index past
        // the arguments is copied as it stands, so Format("{2} {1}", {"a", "b"}) gives "b a".
        if (format[i] == '{' && i + 2 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9' &&
            format[i + 2] == '}') {
            const auto index = static_cast<std::size_t>(format[i + 1] - '1');
            if (index < arguments.size()) {
                text += *(arguments.begin() + index);
                i += 2;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

} // namespace brasvel::cli
