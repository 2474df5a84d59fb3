#pragma once
// What an error says to the user of the command line, in the user's language.

#include <exception>
#include <string>

namespace brasvel::cli
{

// The errors of the file services reworded from their file and the system's reason; any other error's own
// text. A full stop ends it where the window's error box would put one.
std::string ErrorMessage(const std::exception& error);

} // namespace brasvel::cli
