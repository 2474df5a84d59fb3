#include "cli/commandline.h"

#include "cli/commands.h"
#include "cli/errormessage.h"
#include "cli/helptext.h"
#include "cli/lossreport.h"
#include "cli/messages.h"
#include "cli/parseerror.h"
#include "cli/progressline.h"
#include "cli/request.h"
#include "cli/size.h"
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

// -o "" names no file; it is no way to ask for the default.
const CLI::Validator kNamesAFile(
    [](const std::string& name) {
        return name.empty() ? std::string(_("an empty name names no file")) : std::string();
    },
    "", "NAMES_A_FILE");

// CLI11 would clamp a count beyond the type's range.
const CLI::Validator kCountable(
    [](const std::string& text) {
        std::int64_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        return error == std::errc::result_out_of_range ? Format(_("{1} is too large a number"), {text}) : std::string();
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
    split->add_option("--name", request.name, "Name the pieces of standard input after NAME")
        ->type_name("NAME")
        ->check(kNamesAFile);
    split->add_option("--output-dir", request.outputDir, "Write the pieces in DIR")
        ->type_name("DIR")
        ->check(kNamesAFile);
    split->add_option("--digits", request.digits, "Piece numbers padded with zeros to N digits")
        ->type_name("N")
        ->check(CLI::Range(1, 18).description(""));
    split->add_option("FILE", request.file, "The file to cut (- for standard input)")->required();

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
}

int Usage(std::string_view message)
{
    Say(message);
    WriteLine(stderr, HelpHint());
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
        throw UsageError(Format(_("--codepage: {1} is no ANSI code page; it takes 874, 932, 936, 949, 950 and "
                                  "1250 to 1258"),
                                {std::to_string(page)}));
    try {
        // A page asked for by number has its own lead bytes, whatever the locale's language.
        platform::SetAnsiCodePage(page);
    } catch (const std::runtime_error&) {
        throw UsageError(Format(_("--codepage: code page {1} is not available here"), {std::to_string(page)}));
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

int RunWork(const Request& request);

} // namespace

int RunCommandLine(int argc, char* argv[])
{
    StartTranslation();
    // Help is ours, so that it is translated and fits a terminal; /? asks for it as on Windows.
    if (const std::optional<std::string> command = HelpAsked(argc, argv)) {
        WriteOut(HelpText(*command));
        return CloseStandardOutput(kSuccess);
    }
    Request request;
    CLI::App app("", std::string(kProgramName));
    DefineCommands(app, request);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --version: written so that a failed write is told with its reason.
        std::ostringstream text;
        const int status = app.exit(e, text, std::cerr);
        WriteOut(text.str());
        return CloseStandardOutput(status);
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> commands = app.get_subcommands();
        if (commands.empty() && !app.remaining().empty())
            return Usage(Format(_("unknown command {1}"), {Quoted(app.remaining().front())}));
        const std::string text = ParseErrorText(e.what());
        return Usage(commands.empty() ? text : commands.front()->get_name() + ": " + text);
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
        const std::int64_t size = request.size ? ParseSize(*request.size).value_or(0) : 0;
        return Usage(Format(Plural("split: --size: a piece of {1} byte cannot hold a character of the text; "
                                   "give a larger size",
                                   "split: --size: a piece of {1} bytes cannot hold a character of the text; "
                                   "give a larger size",
                                   static_cast<unsigned long>(size)),
                            {std::to_string(size)}));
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
        Say(ErrorMessage(e));
        return kFailed;
    } catch (const std::bad_alloc&) {
        line.Clear();
        Say(_("Out of memory."));
        return kFailed;
    } catch (const std::exception& e) {
        line.Clear();
        report.Print();
        Say(ErrorMessage(e));
        return kFailed;
    }
}

} // namespace

} // namespace brasvel::cli
