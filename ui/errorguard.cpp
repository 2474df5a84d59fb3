#include "ui/errorguard.h"

#include "platform/progress.h"
#include "ui/messagebox.h"

#include <QFile>

#include <exception>
#include <new>
#include <string>

namespace brasvel::ui
{
namespace
{

QString& Title()
{
    static QString title;
    return title;
}

} // namespace

void SetApplicationTitle(const QString& title)
{
    Title() = title;
}

QString ApplicationTitle()
{
    return Title();
}

QString ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    // Messages carry file names in the system's own encoding.
    return QFile::decodeName(QByteArray::fromStdString(text));
}

void Guarded(QWidget* owner, const std::function<void()>& handler)
{
    QString message;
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
    MessageBox(owner, message, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

} // namespace brasvel::ui
