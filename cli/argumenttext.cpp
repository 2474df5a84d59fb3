/*
 * Turns one command-line argument into Text: well-formed UTF-8 is converted, and any other bytes
 * are passed through unchanged.
 */
#include "cli/argumenttext.h"

#include "platform/codepage.h"

namespace brasvel::cli
{

textio::Text ArgumentText(std::string_view name, std::string_view argument, LossReport& report)
{
    textio::Text text;
    platform::ConversionLosses losses;
    // False means the bytes were not well-formed UTF-8, so the raw bytes stand and nothing goes to
    // the report.
    if (!platform::Utf8ToAnsi(argument, text, &losses))
        return textio::Text(argument);
    report.AddArgument(name, text, losses);
    return text;
}

} // namespace brasvel::cli
