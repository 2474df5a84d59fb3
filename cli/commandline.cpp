#include "cli/commandline.h"

#include "cli/commands.h"
#include "cli/lossreport.h"
#include "cli/messages.h"
#include "cli/progressline.h"
#include "cli/request.h"
#include "cli/translation.h"
#include "cli/worksink.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "platform/progress.h"
#include "split/cut.h"

#include <CLI/CLI.hpp>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <charconv>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

namespace brasvel::cli
{

namespace
{

const char* const kVersion = "brasvel-cli 1.0.0.0";

const char* const kDescription =
    "Brasvel from the command line: cuts a file into numbered pieces, joins files and checksummed piece "
    "sets, replaces strings, each in the file's own encoding, and converts text to the ANSI code page.";

const char* const kFooter = R"(Commands:
  split (--size SIZE | --parts N | --marker TEXT) [--lines] [--checksums] [--text | --binary] [--verbose] FILE
      Cuts FILE into FILE_1.ext, FILE_2.ext, ... beside it. Text files (.txt .css .xml .html .shtml .js .htm,
      or --text) are cut as text, never inside a character; other files (or --binary) byte for byte.
      --size: pieces of SIZE bytes (K, M, G: powers of 1024; KB, MB, GB: powers of 1000), the remainder a
      piece of its own; none is larger: a text piece ends at the last character boundary within SIZE, and a
      SIZE smaller than a character of the text is a wrong command line. --parts: N pieces of about equal
      size. --marker: a piece begins at each occurrence of TEXT. --lines: pieces end after a line break; a
      line longer than SIZE is cut on a character boundary.
      --checksums: also writes FILE.sha256 (the format of sha256sum) for join. --verbose: names each piece.
  merge -o OUTPUT [--markers START END] FILE...
      Joins the files byte for byte into OUTPUT, or, with --markers, every span from START through the next
      END of each file's text. OUTPUT may be one of the files, or - for standard output. A file that is a
      pipe is read to its end.
  join (MANIFEST | FIRST_PIECE) [-o OUTPUT | --check] [--allow-outside]
      Checks every piece listed in MANIFEST (written by split --checksums, or any file that sha256sum -c
      reads) and, only when all are intact, joins them into OUTPUT (by default MANIFEST without .sha256).
      A piece must be a regular file in MANIFEST's folder or below it; a name that leads elsewhere (an
      absolute name, '..', a symbolic link) is refused before anything is read, unless --allow-outside.
      Given the first piece (FILE_1.ext, or FILE_01.ext padded), joins FILE_1.ext,
      FILE_2.ext, ... up to the first number missing into OUTPUT (by default FILE)
      and tells how many it found, warning of pieces after that gap. When
      FILE.sha256 lies beside them, they are checked against it first; it must
      list exactly the pieces found.
      --check: checks the pieces against the manifest and writes nothing; exit
      status 1 names each piece missing or damaged. From a first piece it needs
      FILE.sha256 beside it, else there is nothing to check against (status 1).
  replace [-o OUTPUT] OLD NEW FILE
      Replaces every occurrence of OLD by NEW in FILE's text and writes it to OUTPUT (by default FILE
      itself, - for standard output); tells how many occurrences it replaced. When OLD does not occur,
      nothing is written and the exit status is 1.
  convert [-o OUTPUT] FILE
      Writes FILE's text (UTF-8, or UTF-16 or UTF-8 with a byte-order mark) in the ANSI code page to OUTPUT
      (by default FILE itself, - for standard output).

A FILE of - is standard input, for convert, replace and merge (one FILE).
convert and replace then need -o, and read it to its end first (into a
temporary file): whether it is UTF-8 may show only at its end.
/? shows this help, as --help does; COMMAND /? that of the command.

Encodings: split, merge, join and replace never change the encoding of a file. A file that begins with
FF FE is UTF-16 (little-endian), one that begins with EF BB BF or is well-formed UTF-8 is UTF-8, any other is
in the ANSI code page. Text is cut on the characters of its own encoding, a byte-order mark stays in the
first piece, and split then join gives the file back byte for byte. TEXT, START, END, OLD and NEW are
written in the file's encoding; one that it cannot hold (a character the code page lacks) is a wrong
command line. A file of ASCII only counts as the code page's. merge --markers writes the encoding (and
mark) of its first file, or of the first that is not ASCII only, and refuses a file in another encoding.
Only convert converts: characters that the code page lacks are written as '?', others as a best-fit
character; the conversion report on standard error tells how many and where the first one is, and --strict
makes such a loss an error.
--codepage takes the ANSI code pages 874, 932, 936, 949, 950 and 1250 to 1258.
Exit status: 0 success, 1 the work failed or found nothing to do (nothing is written then), 2 a wrong
command line, 130 cancelled (Ctrl-C, SIGTERM or SIGHUP, also while waiting on a pipe; nothing of the run
remains).)";

// -o "" names no file; it is no way to ask for the default.
const CLI::Validator kNamesAFile(
    [](const std::string& name) {
        return name.empty() ? std::string("an empty name names no file") : std::string();
    },
    "", "NAMES_A_FILE");

// CLI11 would clamp a count beyond the type's range.
const CLI::Validator kCountable(
    [](const std::string& text) {
        std::int64_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        return error == std::errc::result_out_of_range ? text + " is too large a number" : std::string();
    },
    "", "COUNTABLE");

void DefineCommands(CLI::App& app, Request& request)
{
    app.set_version_flag("--version", kVersion, "Show the version and exit");
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--codepage", request.codePage,
                   "The ANSI code page (default: from the locale, as the window)")
        ->type_name("N");
    app.add_flag("--strict", request.strict, "A character lost by convert is an error; nothing is written");
    auto* progress =
        app.add_flag("--progress", request.progress, "Show progress even when not on a terminal");
    auto* noProgress = app.add_flag("--no-progress", request.noProgress, "Show no progress");
    progress->excludes(noProgress);
    app.add_flag("-q,--quiet", request.quiet, "Say nothing but errors");

    CLI::App* split = app.add_subcommand("split", "Cut a file into numbered pieces");
    split->add_option("--size", request.size, "Pieces of SIZE bytes")->type_name("SIZE");
    split->add_option("--parts", request.parts, "N pieces of about equal size")
        ->type_name("N")
        ->check(kCountable);
    split->add_option("--marker", request.marker, "A piece begins at each occurrence of TEXT")
        ->type_name("TEXT");
    split->add_flag("--lines", request.lines, "Pieces end after a line break (with --size or --parts)");
    split->add_flag("--checksums", request.checksums, "Also write FILE.sha256 for join");
    split->add_flag("--text", request.text, "Cut as text, whatever the extension");
    split->add_flag("--binary", request.binary, "Cut byte for byte, whatever the extension");
    split->add_flag("--verbose", request.verbose, "Name each piece written");
    split->add_option("FILE", request.file, "The file to cut")->required();

    CLI::App* merge = app.add_subcommand("merge", "Join files into one");
    merge->add_option("-o,--output", request.output, "The file to write (- for standard output)")
        ->required()
        ->type_name("OUTPUT")
        ->check(kNamesAFile);
    merge->add_option("--markers", request.markers, "Gather the spans from START through END")
        ->expected(2)
        ->allow_extra_args(false)
        ->type_name("START END");
    merge->add_option("FILE", request.files, "The files to join, in order")->required();

    CLI::App* join = app.add_subcommand("join", "Check and join a piece set written by split");
    join->add_option("MANIFEST", request.file, "The .sha256 file, or the first piece")->required();
    auto* joinOutput = join->add_option("-o,--output", request.output, "The file to write")
                           ->type_name("OUTPUT")
                           ->check(kNamesAFile);
    join->add_flag("--check", request.check, "Check the pieces against the manifest, write nothing")
        ->excludes(joinOutput);
    join->add_flag("--allow-outside", request.allowOutside,
                   "Pieces may lie outside MANIFEST's folder (still regular files only)");

    CLI::App* replace = app.add_subcommand("replace", "Replace a string in a text file");
    replace
        ->add_option("-o,--output", request.output,
                     "The file to write (default: FILE; - for standard output)")
        ->type_name("OUTPUT")
        ->check(kNamesAFile);
    replace->add_option("OLD", request.oldString, "The string to replace")->required();
    replace->add_option("NEW", request.newString, "What replaces it (may be empty)")->required();
    replace->add_option("FILE", request.file, "The text file")->required();

    CLI::App* convert = app.add_subcommand("convert", "Write a text file in the ANSI code page");
    convert
        ->add_option("-o,--output", request.output,
                     "The file to write (default: FILE; - for standard output)")
        ->type_name("OUTPUT")
        ->check(kNamesAFile);
    convert->add_option("FILE", request.file, "The text file")->required();
    // Set last, so that the commands' own help does not repeat it.
    app.footer(kFooter);
}

int Usage(std::string_view message)
{
    Say(message);
    const std::string hint = "Try '" + std::string(kProgramName) + " --help' for more information.\n";
    std::fputs(hint.c_str(), stderr);
    return kUsage;
}

void SelectCodePage(const Request& request)
{
    if (!request.codePage) {
        platform::SetAnsiCodePageFromEnvironment();
        return;
    }
    // The pages whose characters are one byte or a lead byte and one more: the cuts know no others (UTF-16,
    // UTF-8 and GB18030 are no ANSI code pages).
    const unsigned page = *request.codePage;
    if (!(page == 874 || page == 932 || page == 936 || page == 949 || page == 950 ||
          (page >= 1250 && page <= 1258)))
        throw UsageError("--codepage: " + std::to_string(page) +
                         " is no ANSI code page; it takes 874, 932, 936, 949, 950 and 1250 to 1258");
    try {
        // A page asked for by number has its own lead bytes, whatever the locale's language.
        platform::SetAnsiCodePage(page);
    } catch (const std::runtime_error&) {
        throw UsageError("--codepage: code page " + std::to_string(page) + " is not available here");
    }
}

bool ErrorIsTerminal()
{
#ifdef _WIN32
    // A console; the NUL device is a character device too, but no console.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

int Dispatch(const Request& request, WorkSink& sink)
{
    if (request.command == "split")
        return RunSplit(request, sink);
    if (request.command == "merge")
        return RunMerge(request, sink);
    if (request.command == "join")
        return RunJoin(request, sink);
    if (request.command == "replace")
        return RunReplace(request, sink);
    return RunConvert(request, sink);
}

// A write that failed, named as the user knows the file, with the system's reason.
std::string WriteErrorText(const platform::StreamWriteError& e)
{
    if (e.Path().empty())
        return ErrorText(e.what());
    return platform::TextOfPath(e.Path()) + ": " +
           (e.Error() != 0 ? platform::SystemReason(e.Error()) : std::string("write error"));
}

int RunWork(const Request& request);

// The arguments with "/?", Windows' way to ask for help, as --help. No file can have that name on Windows,
// and none would on Linux; after "--" it is a string like any other.
std::vector<std::string> WithHelpAsked(int argc, char* argv[])
{
    std::vector<std::string> arguments;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        options = options && argument != "--";
        arguments.emplace_back(options && argument == "/?" ? "--help" : argument);
    }
    // CLI11 takes them last first.
    std::reverse(arguments.begin(), arguments.end());
    return arguments;
}

} // namespace

int RunCommandLine(int argc, char* argv[])
{
    StartTranslation();
    Request request;
    CLI::App app(kDescription, std::string(kProgramName));
    DefineCommands(app, request);
    try {
        std::vector<std::string> arguments = WithHelpAsked(argc, argv);
        app.parse(arguments);
    } catch (const CLI::Success& e) {
        // --help, --version: written so that a failed write is told with its reason.
        std::ostringstream text;
        const int status = app.exit(e, text, std::cerr);
        WriteOut(text.str());
        return CloseStandardOutput(status);
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> commands = app.get_subcommands();
        if (commands.empty() && !app.remaining().empty())
            return Usage("unknown command " + Quoted(app.remaining().front()));
        return Usage(commands.empty() ? std::string(e.what())
                                      : commands.front()->get_name() + ": " + e.what());
    }
    request.command = app.get_subcommands().front()->get_name();
    return CloseStandardOutput(RunWork(request));
}

namespace
{

int RunWork(const Request& request)
{
    ProgressLine line((ErrorIsTerminal() || request.progress) && !request.noProgress);
    LossReport report(request.strict, request.quiet);
    WorkSink sink(line, report);
    try {
        SelectCodePage(request);
        CancelOnSignals();
        const int status = Dispatch(request, sink);
        line.Clear();
        report.Print();
        return status;
    } catch (const UsageError& e) {
        line.Clear();
        return Usage(e.what());
    } catch (const split::PieceSmallerThanCharacter& e) {
        line.Clear();
        return Usage(std::string("split: --size: ") + e.what() + "; give a larger size");
    } catch (const platform::OperationCancelled&) {
        line.Clear();
        return kCancelled;
    } catch (const StrictLoss& e) {
        line.Clear();
        for (const std::string& message : e.Lines())
            Say(message);
        return kFailed;
    } catch (const platform::StreamWriteError& e) {
        line.Clear();
        report.Print();
        Say(WriteErrorText(e));
        return kFailed;
    } catch (const std::bad_alloc&) {
        line.Clear();
        Say("Out of memory.");
        return kFailed;
    } catch (const std::exception& e) {
        line.Clear();
        report.Print();
        Say(ErrorText(e.what()));
        return kFailed;
    }
}

} // namespace

} // namespace brasvel::cli
