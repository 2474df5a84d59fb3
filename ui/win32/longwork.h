#pragma once
// Long work started from the window: the window repaints and answers the system but takes no input
// (it is disabled, as under a modal dialog); once the work has run for half a second a progress window
// owned by it shows what the work does, how far it is, and 取消, which stops it (Escape too). A close
// request to the window stops the work, then closes the window.

#include "platform/progress.h"

#include <windows.h>

#include <functional>
#include <string>

namespace brasvel::win32
{

using WorkFunction = std::function<void(platform::ProgressSink&)>;

// Runs `work` on a thread of its own while the window's thread goes on with its messages; rethrows on the
// window's thread what the work threw (OperationCancelled after 取消 or a close request).
void RunLongWork(HWND window, const std::wstring& label, const WorkFunction& work);

// The same for work that must run on the window's thread (filling a control): the window's messages are
// handled each time the work tells its progress.
void RunOnWindowThread(HWND window, const std::wstring& label, const WorkFunction& work);

// The window's own messages while work runs. Call from its window procedure: true when the message was
// taken (a close request, the end of the work, the timer).
bool LongWorkMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Keys for the progress window (Escape, Tab, Enter). Call from the message loop before the window's own.
bool ProgressWindowKey(MSG& message);

bool LongWorkRunning();

// How long work runs before its window shows (tests shorten it).
void SetProgressWindowDelay(int milliseconds);
// How long work off the window's thread pauses each time it tells its progress (tests slow it down).
void SetWorkStepPause(int milliseconds);

// The window class of the progress window, for tests that find it.
constexpr const wchar_t* kProgressClass = L"BrasvelProgress";

} // namespace brasvel::win32
