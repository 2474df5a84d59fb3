#pragma once
// Message boxes and the open and save dialogs of the Win32 window, each with a seam where tests answer
// instead of a person.

#include "app/formwindow.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace brasvel::win32
{

// MessageBoxW owned by `owner`: a notice (warning, OK), the question (warning, Yes and No) or the error
// box (error icon, OK).
app::Answer ShowBox(HWND owner, const std::wstring& text, const std::wstring& title, app::BoxKind kind);

// Tests answer here: given what MessageBoxW would be given, the button's ID (IDOK, IDYES, IDNO). An empty
// responder restores the real boxes.
using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& title, UINT flags)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

// "Text (*.txt)|*.txt|All Files(*.*)|*.*" as lpstrFilter: "Text (*.txt)\0*.txt\0All Files(*.*)\0*.*\0\0".
std::wstring FilterOf(const std::string& descriptionsAndPatterns);

// One of the window's file dialogs: it offers the last file name and filter again.
class FileDialog
{
public:
    explicit FileDialog(const app::FileDialogSettings& settings);

    // Runs GetOpenFileNameW or GetSaveFileNameW owned by `owner`; the chosen paths, none when cancelled.
    std::vector<std::wstring> Execute(HWND owner);

private:
    app::FileDialogSettings m_settings;
    std::wstring m_filter;
    std::wstring m_title;
    std::wstring m_defaultExt;
    std::wstring m_fileName;
    DWORD m_filterIndex = 1;
};

// Tests fill the dialog's structure here as the dialog would (lpstrFile, nFilterIndex) and return what it
// would. An empty responder restores the real dialogs.
using FileDialogResponder = std::function<BOOL(OPENFILENAMEW& dialog, bool save)>;
void SetFileDialogResponder(FileDialogResponder responder);

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace brasvel::win32
