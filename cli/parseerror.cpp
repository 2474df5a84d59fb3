/*
 * Translates the English messages of CLI11 by matching each known form with a regex, taking out
 * the parts it fills in, and putting them into the catalog's translated pattern. A message of no
 * known form is returned unchanged. The patterns are static, so each is built only once.
 */
#include "cli/parseerror.h"

#include "cli/translation.h"

#include <regex>

namespace brasvel::cli
{

std::string ParseErrorText(const std::string& message)
{
    // The forms CLI11 writes, each with the parts it fills in.
    static const std::regex kRequired("(.+) is required");
    // The optional "s" in group 1 tells singular from plural: an empty group passes 1 to Plural
    // and the plural passes 2.
    static const std::regex kNotExpected("The following argument(s?) (?:was|were) not expected: (.+)");
    static const std::regex kExcludes("(.+) excludes (.+)");
    static const std::regex kNotConverted("Could not convert: (.+) = (.*)");
    static const std::regex kTooFew("(.+): At least ([0-9]+) required but received ([0-9]+)");
    static const std::regex kOutOfRange("(.+): Value (.+) not in range (.+) to (.+)");
    std::smatch parts;
    // This fixed message is tested before kRequired, which would also match it, taking "A
    // subcommand" as the part to fill in.
    if (message == "A subcommand is required")
        return _("A subcommand is required");
    if (std::regex_match(message, parts, kRequired))
        return Format(_("{1} is required"), {parts.str(1)});
    if (std::regex_match(message, parts, kNotExpected))
        return Format(Plural("The following argument was not expected: {1}",
                             "The following arguments were not expected: {1}", parts.length(1) == 0 ? 1 : 2),
                      {parts.str(2)});
    if (std::regex_match(message, parts, kExcludes))
        return Format(_("{1} excludes {2}"), {parts.str(1), parts.str(2)});
    if (std::regex_match(message, parts, kNotConverted))
        return Format(_("Could not convert: {1} = {2}"), {parts.str(1), parts.str(2)});
    if (std::regex_match(message, parts, kTooFew))
        return Format(_("{1}: At least {2} required but received {3}"), {parts.str(1), parts.str(2), parts.str(3)});
    if (std::regex_match(message, parts, kOutOfRange))
        return Format(_("{1}: Value {2} not in range {3} to {4}"),
                      {parts.str(1), parts.str(2), parts.str(3), parts.str(4)});
    return message;
}

} // namespace brasvel::cli
