#include "app/errorguard.h"

#include "platform/progress.h"

#include <exception>
#include <new>

namespace brasvel::app
{

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void Guarded(FormWindow& window, std::string_view title, const std::function<void()>& handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (const platform::OperationCancelled&) {
        // Stopped by the user: nothing of the run remains and nothing more is said.
        return;
    } catch (const std::bad_alloc&) {
        message = ErrorBoxText("Out of memory");
    } catch (const std::exception& e) {
        message = ErrorBoxText(e.what());
    }
    window.ShowMessageBox(message, title, BoxKind::Error);
}

} // namespace brasvel::app
