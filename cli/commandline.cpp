/*
 * Runs the command-line program. CLI11 parses argv into a Request through the fields bound in
 * DefineCommands; help and the version are written here, and parse errors become usage messages.
 * RunWork then builds the progress line, the loss report and the sink that joins them. It chooses
 * the code page, arranges cancellation on signals and dispatches to the runner for the subcommand.
 * Each kind of exception becomes an exit status, and the progress line is cleared before anything
 * else is written.
 */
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
        // A CLI11 validator accepts with an empty string and rejects with the message it returns.
        return name.empty() ? std::string(_("an empty name names no file")) : std::string();
    },
    "", "NAMES_A_FILE");

// CLI11 would clamp a count beyond the type's range.
const CLI::Validator kCountable(
    [](const std::string& text) {
        std::int64_t count = 0;
        // Only overflow is judged here: for "99999999999999999999" from_chars reports
        // result_out_of_range and the number is refused. Text such as "abc" gives
        // invalid_argument, passes this check, and is left to CLI11's own conversion.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        return error == std::errc::result_out_of_range ? Format(_("{1} is too large a number"), {text})
                                                       : std::string();
    },
    "", "COUNTABLE");

// The options and arguments CLI11 parses; what they mean is told by the help text, which is ours.
void DefineCommands(CLI::App& app, Request& request)
{
    app.set_version_flag("--version", kVersion);
    // Exactly one subcommand must be given. fallthrough lets global options such as --strict,
    // written after the subcommand name, still reach the main app.
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--codepage", request.codePage)->type_name("N");
    app.add_flag("--strict", request.strict);
    auto* progress = app.add_flag("--progress", request.progress);
    auto* noProgress = app.add_flag("--no-progress", request.noProgress);
    // Giving both flags is a parse error, not a silent choice between them.
    progress->excludes(noProgress);
    app.add_flag("-q,--quiet", request.quiet);

    CLI::App* split = app.add_subcommand("split");
    split->add_option("--size", request.size)->type_name("SIZE");
    split->add_option("--parts", request.parts)->type_name("N")->check(kCountable);
    split->add_option("--marker", request.marker)->type_name("TEXT");
    split->add_flag("--lines", request.lines);
    split->add_flag("--checksums", request.checksums);
    split->add_flag("--text", request.text);
    split->add_flag("--binary", request.binary);
    split->add_flag("--verbose", request.verbose);
    split->add_option("--name", request.name)->type_name("NAME")->check(kNamesAFile);
    split->add_option("--output-dir", request.outputDir)->type_name("DIR")->check(kNamesAFile);
    // Digit counts outside 1 to 18 inclusive fail the parse.
    split->add_option("--digits", request.digits)->type_name("N")->check(CLI::Range(1, 18).description(""));
    split->add_option("FILE", request.file)->required();

    CLI::App* merge = app.add_subcommand("merge");
    merge->add_option("-o,--output", request.output)->required()->type_name("OUTPUT")->check(kNamesAFile);
    // Exactly two values are taken. Refusing extra arguments means the words after START END go to
    // FILE and are not swallowed by --markers.
    merge->add_option("--markers", request.markers)
        ->expected(2)
        ->allow_extra_args(false)
        ->type_name("START END");
    merge->add_option("FILE", request.files)->required();

    CLI::App* join = app.add_subcommand("join");
    join->add_option("MANIFEST", request.file)->required();
    auto* joinOutput =
        join->add_option("-o,--output", request.output)->type_name("OUTPUT")->check(kNamesAFile);
    // Checking a manifest writes nothing, so it cannot be combined with an output name.
    join->add_flag("--check", request.check)->excludes(joinOutput);
    join->add_flag("--allow-outside", request.allowOutside);

    CLI::App* replace = app.add_subcommand("replace");
    replace->add_option("-o,--output", request.output)->type_name("OUTPUT")->check(kNamesAFile);
    replace->add_option("OLD", request.oldString)->required();
    replace->add_option("NEW", request.newString)->required();
    replace->add_option("FILE", request.file)->required();

    CLI::App* convert = app.add_subcommand("convert");
    convert->add_option("-o,--output", request.output)->type_name("OUTPUT")->check(kNamesAFile);
    convert->add_option("FILE", request.file)->required();
}

// Writes the message, then the help hint on stderr, and returns the usage status.
int Usage(std::string_view message)
{
    Say(message);
    WriteLine(stderr, HelpHint());
    return kUsage;
}

void SelectCodePage(const Request& request)
{
    // Without --codepage, the page comes from the environment.
    if (!request.codePage) {
        platform::SetAnsiCodePageFromEnvironment();
        return;
    }
    // The pages whose characters are one byte or a lead byte and one more: the cuts know no others (UTF-16,
    // UTF-8 and GB18030 are no ANSI code pages).
    const unsigned page = *request.codePage;
    // This list is checked before SetAnsiCodePage, so a number such as 65001 gets a message naming
    // the accepted pages. It does not get the generic "not available" message.
    if (!(page == 874 || page == 932 || page == 936 || page == 949 || page == 950 ||
          (page >= 1250 && page <= 1258)))
        throw UsageError(
            Format(_("--codepage: {1} is no ANSI code page; it takes 874, 932, 936, 949, 950 and "
                     "1250 to 1258"),
                   {std::to_string(page)}));
    try {
        // A page asked for by number has its own lead bytes, whatever the locale's language.
        platform::SetAnsiCodePage(page);
    } catch (const std::runtime_error&) {
        // A page that passes the list but cannot be set on this system is still a usage error, not
        // a failure.
        throw UsageError(
            Format(_("--codepage: code page {1} is not available here"), {std::to_string(page)}));
    }
}

// Decides whether the progress line is shown when neither --progress nor --no-progress is given.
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
    // CLI11 has already required one of the five defined subcommands, so any name other than the
    // first four is convert.
    return RunConvert(request, sink);
}

// Declared here because RunCommandLine calls it before its definition in the second anonymous
// namespace.
int RunWork(const Request& request);

} // namespace

int RunCommandLine(int argc, char* argv[])
{
    // Translation starts before anything is written, so the help text and every parse error come
    // out translated.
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
        // app.exit writes the version into the string stream, and WriteOut then writes it to
        // standard output.
        const int status = app.exit(e, text, std::cerr);
        WriteOut(text.str());
        return CloseStandardOutput(status);
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> commands = app.get_subcommands();
        // When no subcommand matched, the first leftover word is reported as the unknown command,
        // for example "frob" in "brasvel-cli frob x".
        if (commands.empty() && !app.remaining().empty())
            return Usage(Format(_("unknown command {1}"), {Quoted(app.remaining().front())}));
        const std::string text = ParseErrorText(e.what());
        // Errors found inside a subcommand are prefixed with its name, such as "merge: ".
        return Usage(commands.empty() ? text : commands.front()->get_name() + ": " + text);
    }
    // Parsing succeeded, so exactly one subcommand is present.
    request.command = app.get_subcommands().front()->get_name();
    return CloseStandardOutput(RunWork(request));
}

namespace
{

int RunWork(const Request& request)
{
    // The line is shown when stderr is a terminal or --progress is given, and --no-progress always
    // turns it off.
    ProgressLine line((ErrorIsTerminal() || request.progress) && !request.noProgress);
    LossReport report(request.strict, request.quiet);
    WorkSink sink(line, report);
    try {
        // The code page is chosen inside the try, so its UsageError takes the usage path below.
        SelectCodePage(request);
        CancelOnSignals();
        const int status = Dispatch(request, sink);
        // The progress line is cleared first in every path, so the report and the messages do not
        // land on top of it.
        line.Clear();
        report.Print();
        return status;
    } catch (const UsageError& e) {
        line.Clear();
        return Usage(e.what());
    } catch (const split::PieceSmallerThanCharacter& e) {
        line.Clear();
        // The size is parsed again only for the message, and an unparsable value shows as 0.
        // Plural picks the singular wording for a size of 1.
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
        // Under --strict the exception carries its own loss lines, and the report is not printed.
        for (const std::string& message : e.Lines())
            Say(message);
        return kFailed;
    } catch (const platform::StreamWriteError& e) {
        line.Clear();
        // Losses found before the write failed are still reported, before the error itself.
        report.Print();
        Say(ErrorMessage(e));
        return kFailed;
    } catch (const std::bad_alloc&) {
        line.Clear();
        Say(_("Out of memory."));
        return kFailed;
    } catch (const std::exception& e) {
        line.Clear();
        // Every other standard exception is a failure: the report comes first, then the error
        // message built from the exception.
        report.Print();
        Say(ErrorMessage(e));
        return kFailed;
    }
}

} // namespace

} // namespace brasvel::cli
