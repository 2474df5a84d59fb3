/*
 * Turns a caught exception into the line shown to the user. File-service errors are recognised by
 * their type with dynamic_cast and reworded around the file's absolute path and a reason. Any
 * other exception gives its own what() text, passed through ErrorText.
 */
#include "cli/errormessage.h"

#include "cli/messages.h"
#include "cli/translation.h"

#include "platform/fileerror.h"
#include "platform/pathtext.h"

namespace brasvel::cli
{

namespace
{

// The system's text for the stored error code; a code of zero gives the generic "write error"
// instead.
std::string Reason(const platform::FileError& error)
{
    return error.Error() != 0 ? platform::SystemReason(error.Error()) : std::string(_("write error"));
}

} // namespace

std::string ErrorMessage(const std::exception& error)
{
    const auto* fileError = dynamic_cast<const platform::FileError*>(&error);
    if (!fileError)
        return ErrorText(error.what());
    const std::string path = platform::AbsolutePathText(fileError->Path());
    // This kind also names, by absolute path, where the new content was kept, beside the file that
    // could not be written.
    if (const auto* kept = dynamic_cast<const platform::ContentKeptError*>(&error)) {
        return ErrorText(Format(_("Cannot write file \"{1}\". {2}. The new content is kept in \"{3}\""),
                                {path, Reason(*kept), platform::AbsolutePathText(kept->Kept())}));
    }
    if (dynamic_cast<const platform::FileOpenError*>(&error))
        return ErrorText(Format(_("Cannot open file \"{1}\". {2}"), {path, Reason(*fileError)}));
    if (dynamic_cast<const platform::FileCreateError*>(&error))
        return ErrorText(Format(_("Cannot create file \"{1}\". {2}"), {path, Reason(*fileError)}));
    if (dynamic_cast<const platform::StreamWriteError*>(&error)) {
        // Named as the user gave the file, with the system's reason.
        if (fileError->Path().empty())
            return ErrorText(_("Stream write error"));
        // Returned without ErrorText, and with the path as given rather than made absolute.
        return platform::TextOfPath(fileError->Path()) + ": " + Reason(*fileError);
    }
    if (dynamic_cast<const platform::StreamReadError*>(&error))
        return ErrorText(_("Stream read error"));
    return ErrorText(error.what());
}

} // namespace brasvel::cli
