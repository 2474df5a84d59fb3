#pragma once
// Long work started from the window: the window keeps answering (it repaints, answers the system and
// assistive tools) but takes no input meanwhile, as under a window-modal dialog; once the work has run for
// half a second a progress dialog in front of it shows what it does, how far it is, and a 取消 button that
// stops it. Closing the window stops the work too, then closes it.

#include "platform/progress.h"

#include <QString>

#include <functional>

class QWidget;

namespace brasvel::ui
{

// Runs `work` on a thread of its own while the window's thread waits in a local event loop; rethrows on
// the window's thread what the work threw (OperationCancelled after 取消 or a close of the window).
void RunLongWork(QWidget* window, const QString& label,
                 const std::function<void(platform::ProgressSink&)>& work);

// The same for work that must run on the window's thread (filling a widget): the window's events are
// handled each time the work tells its progress.
void RunOnWindowThread(QWidget* window, const QString& label,
                       const std::function<void(platform::ProgressSink&)>& work);

// Asks the work now running to stop, and the window to close once it has. False when no work runs.
bool CancelLongWorkThenClose();

// How long work runs before its dialog shows (tests shorten it).
void SetProgressDialogDelay(int milliseconds);
// How long work off the window's thread pauses each time it tells its progress (tests slow it down).
void SetWorkStepPause(int milliseconds);

} // namespace brasvel::ui
