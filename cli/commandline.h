#pragma once
// The command line: arguments parsed, the code page chosen, the command run, its outcome turned into
// messages and an exit status.

namespace brasvel::cli
{

int RunCommandLine(int argc, char* argv[]);

} // namespace brasvel::cli
