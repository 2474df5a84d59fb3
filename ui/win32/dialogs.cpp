/*
 * Wraps MessageBoxW and the common open and save dialogs for the Win32 window, converting between
 * UTF-8 and UTF-16 at the edges. Each has a process-wide responder that, when set, is given the
 * same inputs and answers in place of the real Windows call. After a confirmed choice, FileDialog
 * remembers the first path and the filter index and uses them to preset its next call.
 */
#include "ui/win32/dialogs.h"

namespace brasvel::win32
{
namespace
{

MessageBoxResponder& BoxResponder()
{
    static MessageBoxResponder responder;
    return responder;
}

FileDialogResponder& DialogResponder()
{
    static FileDialogResponder responder;
    return responder;
}

// Room for many names chosen at once.
constexpr DWORD kNameRoom = 1 << 16;

} // namespace

// Works in two passes: the first gets the length in wide characters, and the second converts into
// a string of exactly that size. Empty input returns early.
std::wstring Wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    BoxResponder() = std::move(responder);
}

app::Answer ShowBox(HWND owner, const std::wstring& text, const std::wstring& title, app::BoxKind kind)
{
    // Error gives an OK box with the error icon, Question gives Yes and No with the warning icon,
    // and any other kind gives OK with the warning icon.
    const UINT flags = kind == app::BoxKind::Error      ? MB_OK | MB_ICONERROR
                       : kind == app::BoxKind::Question ? MB_YESNO | MB_ICONWARNING
                                                        : MB_OK | MB_ICONWARNING;
    const int answer = BoxResponder() ? BoxResponder()(owner, text, title, flags)
                                      : MessageBoxW(owner, text.c_str(), title.c_str(), flags);
    // IDYES and IDNO map to their answers, and any other returned value becomes Ok.
    return answer == IDYES ? app::Answer::Yes : answer == IDNO ? app::Answer::No : app::Answer::Ok;
}

void SetFileDialogResponder(FileDialogResponder responder)
{
    DialogResponder() = std::move(responder);
}

std::wstring FilterOf(const std::string& descriptionsAndPatterns)
{
    std::wstring filter = Wide(descriptionsAndPatterns);
    for (wchar_t& c : filter) {
        if (c == L'|')
            c = L'\0';
    }
    // Two NULs follow the last pattern, one ending it and one ending the list, as lpstrFilter
    // requires.
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

FileDialog::FileDialog(const app::FileDialogSettings& settings)
    : m_settings(settings), m_filter(FilterOf(settings.filter)), m_title(Wide(settings.title)),
      m_defaultExt(Wide(settings.defaultExt.starts_with('.') ? settings.defaultExt.substr(1) : settings.defaultExt))
{
}

std::vector<std::wstring> FileDialog::Execute(HWND owner)
{
    // The buffer starts with the remembered name, cut short to leave room for a terminating NUL,
    // so the dialog offers that name again.
    std::wstring names(kNameRoom, L'\0');
    m_fileName.copy(names.data(), std::min<std::size_t>(m_fileName.size(), kNameRoom - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = m_filter.c_str();
    // This index is 1-based into the filter pairs; it starts at the first pair and afterwards
    // follows the user's last choice.
    dialog.nFilterIndex = m_filterIndex;
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = kNameRoom;
    dialog.lpstrTitle = m_title.empty() ? nullptr : m_title.c_str();
    dialog.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    const bool save = m_settings.kind == app::FileDialogKind::Save;
    if (save)
        dialog.Flags |= OFN_OVERWRITEPROMPT;
    else if (m_settings.kind == app::FileDialogKind::OpenMany)
        dialog.Flags |= OFN_ALLOWMULTISELECT;

    const BOOL chosen = DialogResponder() ? DialogResponder()(dialog, save)
                        : save            ? GetSaveFileNameW(&dialog)
                                          : GetOpenFileNameW(&dialog);
    std::vector<std::wstring> files;
    if (!chosen)
        return files;
    // One name is a full path; several are the folder, then each name, each ended by a NUL.
    const wchar_t* at = names.c_str();
    const std::wstring first = at;
    // With several names, the character before nFileOffset is a NUL. For example
    // "C:\d\0a.txt\0b.txt\0\0" gives C:\d\a.txt and C:\d\b.txt.
    if (dialog.nFileOffset > 0 && names[dialog.nFileOffset - 1] == L'\0') {
        for (at += first.size() + 1; *at; at += wcslen(at) + 1)
            files.push_back(first + (first.ends_with(L'\\') ? L"" : L"\\") + at);
    } else {
        files.push_back(first);
    }
    if (files.empty())
        return files;
    // Only a confirmed, non-empty choice updates what is offered next time.
    m_fileName = files.front();
    m_filterIndex = dialog.nFilterIndex;
    return files;
}

} // namespace brasvel::win32
