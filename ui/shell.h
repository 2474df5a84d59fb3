#pragma once

class QUrl;

namespace brasvel::ui
{

// Opens the address with the system's default handler; a failure is not reported.
void OpenWithSystem(const QUrl& address);

} // namespace brasvel::ui
