#pragma once
// Strings given on the command line, as Text.

#include "cli/lossreport.h"
#include "textio/text.h"

#include <string_view>

namespace brasvel::cli
{

// An argument read as a file's Text is: well-formed UTF-8 (what a UTF-8 terminal gives) converted to the ANSI
// code page, with its losses told to `report` under `name`; other bytes (a terminal in the code page
// itself) as they are. Throws StrictLoss under --strict.
textio::Text ArgumentText(std::string_view name, std::string_view argument, LossReport& report);

} // namespace brasvel::cli
