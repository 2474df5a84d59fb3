// Project1 on Windows: starts the application and runs its one window.
#include "platform/codepage.h"
#include "ui/win32/win32form1.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    brasvel::platform::SetAnsiCodePageFromEnvironment();
    brasvel::win32::Win32Form1 form;
    form.SetQuitOnDestroy(true);
    ShowWindow(form.Handle(), show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
