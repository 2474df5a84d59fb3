#pragma once
// The command-line parser's complaints in the user's language.

#include <string>

namespace brasvel::cli
{

// `message`, a complaint of CLI11 (English), reworded through the catalog where its form is known.
std::string ParseErrorText(const std::string& message);

} // namespace brasvel::cli
