// brasvel-cli: starts the command line and returns its exit status.
#include "cli/commandline.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

// Windows hands the arguments over as UTF-16; the command line takes them as UTF-8, as it takes paths there.
int wmain(int argc, wchar_t* argv[])
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
        argument.resize(argument.size() - 1);
        arguments.push_back(std::move(argument));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return brasvel::cli::RunCommandLine(argc, pointers.data());
}
#else
int main(int argc, char* argv[])
{
    return brasvel::cli::RunCommandLine(argc, argv);
}
#endif
