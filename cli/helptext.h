#pragma once
// The help of the program and of each command, in the user's language and within 80 columns.

#include <optional>
#include <string>
#include <string_view>

namespace brasvel::cli
{

// The command whose help the arguments ask for ("" for the program's), when they ask for help: -h, --help
// or /? before any "--".
std::optional<std::string> HelpAsked(int argc, char* argv[]);

// The help for `command` ("" for the program's, as for a command it does not know).
std::string HelpText(std::string_view command);

// The line that sends a user with a wrong command line to the help.
std::string HelpHint();

} // namespace brasvel::cli
