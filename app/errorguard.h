#pragma once
// The one place where an error that escapes a handler becomes the error box.

#include "app/formwindow.h"

#include <functional>
#include <string>
#include <string_view>

namespace brasvel::app
{

// The error box's text: the message with a full stop added when it is not empty and its last byte sorts
// after '.'.
std::string ErrorBoxText(std::string_view message);

// Runs the handler; an exception that leaves it is shown in the error box (error icon, OK, `title`) and the
// program goes on. Work cancelled by the user shows nothing.
void Guarded(FormWindow& window, std::string_view title, const std::function<void()>& handler);

} // namespace brasvel::app
