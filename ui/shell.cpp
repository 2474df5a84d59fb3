/*
 * Passes an address to QDesktopServices and ignores whether opening it succeeded.
 */
#include "ui/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace brasvel::ui
{

void OpenWithSystem(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace brasvel::ui
