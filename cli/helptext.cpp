/*
 * Builds the help texts from fixed blocks marked with N_ and translated with _ only when they are
 * put together. Also tells from the arguments whether help was asked, and for which command.
 * HelpAsked scans the arguments once, keeping the first name found in the kCommands table.
 * HelpText uses the same table to choose between one command's help and the full program help.
 */
#include "cli/helptext.h"

#include "cli/messages.h"
#include "cli/translation.h"

#include <array>

namespace brasvel::cli
{

namespace
{

// One entry of the command table: the name, compared exactly with an argument, and its help block
// in untranslated form.
struct CommandHelp {
    const char* name;
    const char* text; // marked with N_, translated when shown
};

// Each block is written within 78 columns, and so are its translations.
const std::array<CommandHelp, 5> kCommands = {{
    {"split",
     N_("  split (--size SIZE | --parts N | --marker TEXT) [OPTION]... FILE\n"
        "      Cuts FILE into FILE_1.ext, FILE_2.ext, ... beside it. Text files (.txt\n"
        "      .css .xml .html .shtml .js .htm, or --text) are cut as text, never\n"
        "      inside a character; other files (or --binary) byte for byte. A file\n"
        "      no larger than one piece gives one piece.\n"
        "      --size SIZE       pieces of SIZE bytes (K, M, G: powers of 1024; KB,\n"
        "                        MB, GB: powers of 1000), the remainder a piece of\n"
        "                        its own; none is larger: a text piece ends at the\n"
        "                        last character boundary within SIZE\n"
        "      --parts N         N pieces of about equal size\n"
        "      --marker TEXT     a piece begins at each occurrence of TEXT\n"
        "      --lines           pieces end after a line break (with --size or\n"
        "                        --parts); a longer line is cut between characters\n"
        "      --checksums       also write FILE.sha256 (as sha256sum does) for join\n"
        "      --text, --binary  cut as text, or byte for byte, whatever the name\n"
        "      --output-dir DIR  write the pieces (and FILE.sha256) in DIR, which\n"
        "                        must exist, so that FILE may be on read-only media\n"
        "      --digits N        pad the piece numbers with zeros to N digits\n"
        "                        (FILE_001.ext), so that a glob lists them in order\n"
        "      --name NAME       with FILE -, the name the pieces take (NAME_1.ext)\n"
        "      --verbose         name each piece written\n"
        "      FILE - reads standard input to its end and cuts it as a file named\n"
        "      NAME; --parts, which needs the size in advance, is refused then.\n")},
    {"merge",
     N_("  merge -o OUTPUT [--markers START END] FILE...\n"
        "      Joins the files byte for byte into OUTPUT, or, with --markers, every\n"
        "      span from START through the next END of each file's text. OUTPUT may\n"
        "      be one of the files, or - for standard output; one FILE may be - for\n"
        "      standard input. A file that is a pipe is read to its end.\n")},
    {"join",
     N_("  join (MANIFEST | FIRST-PIECE) [-o OUTPUT | --check] [--allow-outside]\n"
        "      Checks every piece listed in MANIFEST (written by split --checksums,\n"
        "      or any file that sha256sum -c reads) and, only when all are intact,\n"
        "      joins them into OUTPUT (by default MANIFEST without .sha256).\n"
        "      Given the first piece (FILE_1.ext, or FILE_001.ext), it joins\n"
        "      FILE_1.ext, FILE_2.ext, ... up to the first number missing into\n"
        "      OUTPUT (by default FILE), says how many it found and warns of pieces\n"
        "      after a gap; when FILE.sha256 lies beside them, it must list exactly\n"
        "      those pieces, and they are checked against it first.\n"
        "      --check           check the pieces and write nothing; exit status 1\n"
        "                        names each piece missing or damaged (from a first\n"
        "                        piece, it needs FILE.sha256 to check against)\n"
        "      --allow-outside   a piece may lie outside MANIFEST's folder; else a\n"
        "                        name that leads elsewhere (an absolute name, '..',\n"
        "                        a symbolic link) is refused before anything is read\n")},
    {"replace",
     N_("  replace [-o OUTPUT] OLD NEW FILE\n"
        "      Replaces every occurrence of OLD by NEW in FILE's text and writes it\n"
        "      to OUTPUT (by default FILE itself, - for standard output); tells how\n"
        "      many it replaced. When OLD does not occur, nothing is written and the\n"
        "      exit status is 1. FILE - is standard input, read to its end first\n"
        "      (into a temporary file), as it may show only there that it is UTF-8;\n"
        "      -o is needed then.\n")},
    {"convert",
     N_("  convert [-o OUTPUT] FILE\n"
        "      Writes FILE's text (UTF-8, or UTF-16 or UTF-8 with a byte-order mark)\n"
        "      in the ANSI code page to OUTPUT (by default FILE itself, - for\n"
        "      standard output). FILE - is standard input, read to its end first;\n"
        "      -o is needed then.\n")},
}};

// Heads the full help, where a command word follows the options.
const char* const kProgramUsage = N_("Usage: brasvel-cli [OPTION]... COMMAND [ARGUMENT]...\n");

// Heads one command's help; the usage line inside that command's block follows it.
const char* const kCommandUsage = N_("Usage: brasvel-cli [OPTION]...\n");

// Shown only in the full help, right after the usage line.
const char* const kAbout =
    N_("Cuts a file into numbered pieces, joins files and checksummed piece sets,\n"
       "replaces strings, each in the file's own encoding, and converts text to the\n"
       "ANSI code page.\n");

// Shown in both the full help and each command's help.
const char* const kOptions =
    N_("Options, before the command:\n"
       "      --codepage N   the ANSI code page: 874, 932, 936, 949, 950 or 1250 to\n"
       "                     1258 (by default the locale's, as in the window)\n"
       "      --strict       a character lost by convert is an error; nothing is\n"
       "                     written then\n"
       "      --progress     show progress even when not on a terminal\n"
       "      --no-progress  show no progress\n"
       "  -q, --quiet        say nothing but errors\n"
       "  -h, --help, /?     show this help and exit; after a command, its own\n"
       "      --version      show the version and exit\n");

// Shown only in the full help, never in a single command's help.
const char* const kEncodings =
    N_("Encodings: split, merge, join and replace never change the encoding of a\n"
       "file. A file that begins with FF FE is UTF-16 (little-endian), one that\n"
       "begins with EF BB BF or is well-formed UTF-8 is UTF-8, any other is in the\n"
       "ANSI code page (a file of ASCII only counts as the code page's). Text is\n"
       "cut on the characters of its own encoding, a byte-order mark stays in the\n"
       "first piece, and split then join gives the file back byte for byte. TEXT,\n"
       "START, END, OLD and NEW are written in the file's encoding; one that it\n"
       "cannot hold is a wrong command line. merge --markers writes the encoding\n"
       "of its first file that is not ASCII only, and refuses a file in another.\n"
       "Only convert converts: characters that the code page lacks are written as\n"
       "'?', others as a best-fit character; a report on standard error tells how\n"
       "many and where the first one is, and --strict makes such a loss an error.\n");

// Ends both forms of help.
const char* const kExitStatus =
    N_("Exit status: 0 success, 1 the work failed or found nothing to do (nothing\n"
       "is written then), 2 a wrong command line, 130 cancelled (Ctrl-C, SIGTERM or\n"
       "SIGHUP, also while waiting on a pipe; nothing of the run remains).\n");

// A linear, case-sensitive search of the table, so "Split" is not a command. The pointer returned
// points into the static table and stays valid for the program's whole run.
const CommandHelp* FindCommand(std::string_view name)
{
    for (const CommandHelp& command : kCommands) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

// Only these three exact spellings count; a shortened form such as "--he" does not ask for help.
bool AsksForHelp(std::string_view argument)
{
    return argument == "-h" || argument == "--help" || argument == "/?";
}

} // namespace

std::optional<std::string> HelpAsked(int argc, char* argv[])
{
    // Stays empty until a known command name is seen; an empty result asks for the program's help.
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments after "--" are operands, so a "--help" there is a file name and not a request
        // for help.
        if (argument == "--")
            return std::nullopt;
        // Returns at the first help flag. For example, "split --help" gives "split", but "--help
        // split" gives "", because the command comes after the flag.
        if (AsksForHelp(argument))
            return command;
        // Only the first known name counts, even where a later one is an option's value. For
        // example, "merge -o split --help" gives "merge".
        if (command.empty() && FindCommand(argument))
            command = argument;
    }
    // No help flag before the end or before "--" means an ordinary run.
    return std::nullopt;
}

std::string HelpText(std::string_view command)
{
    // An empty or unknown command name falls through to the full help.
    if (const CommandHelp* help = FindCommand(command)) {
        // One command's help: the usage line, that command's block, then the options and exit
        // status, without the encodings section.
        return std::string(_(kCommandUsage)) + _(help->text) + "\n" + _(kOptions) + "\n" +
               _(kExitStatus);
    }
    std::string text = std::string(_(kProgramUsage)) + _(kAbout) + "\n" + _("Commands:\n");
    // The blocks follow the table's order: split, merge, join, replace, convert.
    for (const CommandHelp& each : kCommands)
        text += _(each.text);
    return text + "\n" + _(kOptions) + "\n" + _(kEncodings) + "\n" + _(kExitStatus);
}

std::string HelpHint()
{
    return Format(_("Try '{1} --help' for more information."), {kProgramName});
}

} // namespace brasvel::cli
