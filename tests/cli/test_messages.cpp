// The messages in the user's language, and help that fits an 80-column terminal in every language.

#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <sstream>

namespace
{
using namespace brasvel::test;

// The system's reason for ENOENT in Chinese, as far as the system has it in Chinese.
std::string ChineseReasonForMissingFile()
{
    // The whole locale is saved, switched to Chinese so that strerror gives the Chinese text, then
    // restored; the text is copied before the restore, and the rest of the test process keeps its
    // locale. If zh_CN.UTF-8 is missing, setlocale changes nothing and the reason comes back in
    // the current locale.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "zh_CN.UTF-8");
    const std::string reason = std::strerror(ENOENT);
    std::setlocale(LC_ALL, before.c_str());
    return reason;
}

bool ChineseLocaleInstalled()
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // setlocale returns null when the locale cannot be set, which is taken to mean it is not
    // installed; only LC_CTYPE is tried, and it is restored afterwards.
    const bool installed = std::setlocale(LC_CTYPE, "zh_CN.UTF-8") != nullptr;
    std::setlocale(LC_CTYPE, before.c_str());
    return installed;
}

CliResult RunInLocale(const char* locale, std::vector<std::string> arguments, const std::filesystem::path& dir)
{
    // env sets LC_ALL to the locale and empties LANGUAGE for the program alone, so that no
    // inherited LANGUAGE value applies.
    arguments.insert(arguments.begin(), {std::string("LC_ALL=") + locale, "LANGUAGE=", BRASVEL_CLI_PATH});
    return RunCli(arguments, dir, "env");
}

// Columns on a terminal: a CJK character or a fullwidth form takes two.
std::size_t DisplayWidth(const std::string& line)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        // The length comes from the lead byte alone, assuming valid UTF-8, and the lead keeps its
        // payload through the mask 0x3F >> (length − 1): 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // Each continuation byte adds six bits; a sequence cut short at the end of the line stops
        // early, and i += length then ends the loop.
        for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        // Code points in these ranges take two columns; every other code point, control characters
        // included, counts as one.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

TEST(CliMessages, ChineseUnderAChineseLocale)
{
    if (RunsAnotherBuild())
        GTEST_SKIP() << "the Windows build speaks English";
    if (!ChineseLocaleInstalled())
        GTEST_SKIP() << "zh_CN.UTF-8 is not installed";
    TempDir dir;
    const CliResult help = RunInLocale("zh_CN.UTF-8", {"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "用法：brasvel-cli [选项]... 命令 [参数]...");

    // The system's reason in the user's language too.
    const CliResult missing = RunInLocale("zh_CN.UTF-8", {"convert", "-o", "-", "missing.txt"}, dir.Path());
    EXPECT_EQ(missing.status, 1);
    // The message wraps the full path in Chinese quotes and ends each sentence with a Chinese full
    // stop, including the system's reason.
    EXPECT_EQ(missing.err, "brasvel-cli: 无法打开文件“" + (dir / "missing.txt").string() + "”。" +
                               ChineseReasonForMissingFile() + "。\n");

    const CliResult english = RunInLocale("C.UTF-8", {"--help"}, dir.Path());
    EXPECT_EQ(english.out.substr(0, english.out.find('\n')), "Usage: brasvel-cli [OPTION]... COMMAND [ARGUMENT]...");
}

TEST(CliMessages, HelpFitsEightyColumns)
{
    // Chinese help is checked only on this build and only when the locale is installed; the other
    // build runs every command once, without env, in the C.UTF-8 pass.
    const bool chinese = !RunsAnotherBuild() && ChineseLocaleInstalled();
    TempDir dir;
    for (const char* locale : {"C.UTF-8", "zh_CN.UTF-8"}) {
        if (std::string(locale) != "C.UTF-8" && !chinese)
            continue;
        for (const char* command : {"", "split", "merge", "join", "replace", "convert"}) {
            std::vector<std::string> arguments;
            if (*command)
                arguments.push_back(command);
            arguments.push_back("--help");
            const CliResult help =
                RunsAnotherBuild() ? RunCli(arguments, dir.Path()) : RunInLocale(locale, arguments, dir.Path());
            EXPECT_EQ(help.status, 0) << locale << " " << command;
            std::istringstream lines(help.out);
            // Each line of the help, including blank ones, must fit in 80 columns as DisplayWidth
            // counts them.
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(DisplayWidth(line), 80u) << locale << " " << command << ": " << line;
        }
    }
}

} // namespace
