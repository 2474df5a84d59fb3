#include "cli/messages.h"

#include <cstdio>

namespace brasvel::cli
{

void Say(std::string_view message)
{
    std::string line(kProgramName);
    line += ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string ErrorText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string Quoted(std::string_view path)
{
    return "'" + std::string(path) + "'";
}

} // namespace brasvel::cli
