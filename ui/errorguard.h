#pragma once
// The one place where an error that escapes a handler becomes the error box.

#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace brasvel::ui
{

// The title of the application, shown on the error box (set once at start-up).
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The error box's text: the message with a full stop added when it is not empty and its last byte sorts
// after '.'.
QString ErrorBoxText(std::string_view message);

// Runs the handler; an exception that leaves it is shown in the error box (error icon, OK, the application
// title) and the program goes on. Work cancelled by the user shows nothing.
void Guarded(QWidget* owner, const std::function<void()>& handler);

} // namespace brasvel::ui
