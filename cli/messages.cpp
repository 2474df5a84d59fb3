#include "cli/messages.h"

#include <cstdio>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

namespace brasvel::cli
{

void Say(std::string_view message)
{
    std::string line(kProgramName);
    line += ": ";
    line += message;
    WriteLine(stderr, line);
}

void WriteLine(std::FILE* stream, std::string_view text)
{
    std::string line(text);
    line += '\n';
#ifdef _WIN32
    const HANDLE console = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode)) {
        std::fflush(stream);
        std::wstring wide(line.size(), L'\0');
        wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, line.data(),
                                                                   static_cast<int>(line.size()), wide.data(),
                                                                   static_cast<int>(wide.size()))));
        DWORD written = 0;
        ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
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
