// Pictures of the real Win32 window, taken from the screen it is shown on (Xvfb under Wine): each page, a
// notice and the progress window of long work, as BMP files in the folder given.
//   win32_shots.exe <folder>
#include "platform/codepage.h"
#include "ui/win32/longwork.h"
#include "ui/win32/win32form1.h"

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// The folder each picture is written to, set once from the command line before any shot.
std::filesystem::path g_folder;
// The form's window, read by the timer callbacks to find popups over it and to frame their
// pictures.
HWND g_window = nullptr;
// Set once the progress picture is taken, so another tick of the timer neither shoots nor clicks
// again.
bool g_taken = false;

// Dispatches every queued message, then sleeps 20 ms, until `milliseconds` have passed, so windows
// paint and timers fire; it makes at least one pass even for 0.
void Pump(DWORD milliseconds)
{
    const ULONGLONG until = GetTickCount64() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    } while (GetTickCount64() < until);
}

// The screen's pixels under the windows given, as a 24-bit BMP.
void Shot(std::initializer_list<HWND> windows, const wchar_t* name)
{
    RECT area{};
    for (const HWND window : windows) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        RECT r;
        GetWindowRect(window, &r);
        // While `area` is still empty, r is united with itself, so the first window's rectangle
        // starts the union; each later window widens it.
        UnionRect(&area, IsRectEmpty(&area) ? &r : &area, &r);
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, picture);
    // Copies the screen at the windows' screen position, including anything lying over them.
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is taken back out of the memory DC before GetDIBits reads it, as that call
    // requires.
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height gives rows bottom-up, the order a BMP file stores them in.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    // Each 24-bit row is padded to a multiple of four bytes: width 101 gives 303 bytes, rounded to
    // 304.
    const int stride = (width * 3 + 3) & ~3;
    std::string pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), '\0');
    GetDIBits(memory, picture, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    // The "BM" signature, read little-endian.
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly; 24-bit pictures need no palette.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::ofstream out(g_folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so that notice is built and sent to the form by hand; the
// pump then lets the new page paint.
void ShowPage(brasvel::win32::Win32Form1& form, int index)
{
    const HWND tab = form.Find("m_page");
    SendMessageW(tab, TCM_SETCURSEL, index, 0);
    NMHDR change{tab, 0, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    Pump(300);
}

HDROP MakeDrop(const std::filesystem::path& file)
{
    // The name list ends with an empty name, hence two terminating zeros.
    const std::wstring names = file.wstring() + L'\0' + L'\0';
    // GHND gives zeroed memory, so the DROPFILES fields not set below stay zero.
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the structure's start to the names, which follow it directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Takes the notice's picture once it is painted, then answers it.
void CALLBACK ShootNotice(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer ticks inside the notice's modal loop; until the notice exists, the last active
    // popup is the window itself and the tick is passed over.
    const HWND box = GetLastActivePopup(g_window);
    if (!box || box == g_window)
        return;
    KillTimer(nullptr, timer);
    Sleep(300);
    Shot({g_window, box}, L"notice.bmp");
    // Answering the notice ends its modal loop, so the click that raised it returns to wmain.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void CALLBACK ShootProgress(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The progress window appears only after the delay set in wmain; until then the tick does
    // nothing.
    const HWND progress = FindWindowW(brasvel::win32::kProgressClass, nullptr);
    if (!progress || g_taken)
        return;
    g_taken = true;
    KillTimer(nullptr, timer);
    Pump(400);
    Shot({g_window, progress}, L"progress.bmp");
    // Cancelling ends the long work, so the click that started the split returns to wmain.
    SendMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Without a folder, it exits with 2 and writes nothing.
    if (argc < 2)
        return 2;
    g_folder = argv[1];
    brasvel::platform::SetAnsiCodePageFromEnvironment();
    brasvel::win32::Win32Form1 form;
    g_window = form.Handle();
    ShowWindow(g_window, SW_SHOW);
    SetForegroundWindow(g_window);
    // Gives the new window time to show and paint before the first picture.
    Pump(1500);
    Shot({g_window}, L"split.bmp");

    ShowPage(form, 1);
    Shot({g_window}, L"merge.bmp");

    // A text on the replace page, dropped as a file manager would.
    const auto sample = std::filesystem::temp_directory_path() / L"brasvel-sample.txt";
    std::ofstream(sample, std::ios::binary)
        << "\xC7\xD0\xB8\xEE\xBA\xCD\xBA\xCF\xB2\xA2 Brasvel\r\nhello world\r\n";
    ShowPage(form, 2);
    // The edit boxes are filled directly after the drop, then the pump lets them paint.
    SendMessageW(form.Find("m_rep"), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(sample)), 0);
    SetWindowTextW(form.Find("m_repEdit1"), L"hello");
    SetWindowTextW(form.Find("m_repEdit2"), L"你好");
    Pump(300);
    Shot({g_window}, L"replace.bmp");

    // The notice of an empty merge list.
    ShowPage(form, 1);
    // The timer is set before the click because BM_CLICK blocks in the notice's modal loop, and
    // only a timer dispatched there can shoot and answer it.
    SetTimer(nullptr, 0, 100, ShootNotice);
    SendMessageW(form.Find("Button6"), BM_CLICK, 0, 0);

    // The progress window of a long split, then 取消.
    const auto big = std::filesystem::temp_directory_path() / L"brasvel-big.dat";
    // 4 << 20 is 4194304 bytes of 'x'.
    std::ofstream(big, std::ios::binary) << std::string(std::size_t{4} << 20, 'x');
    ShowPage(form, 0);
    SendMessageW(form.Find("m_cut"), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(big)), 0);
    // 419 pieces: more than a thousand would be asked about first.
    SetWindowTextW(form.Find("SpinEdit1"), L"10000");
    // The progress window shows after 500 ms and each step pauses 1500 ms, so the work is still
    // running when the timer finds the window.
    brasvel::win32::SetProgressWindowDelay(500);
    brasvel::win32::SetWorkStepPause(1500);
    SetTimer(nullptr, 0, 100, ShootProgress);
    SendMessageW(form.Find("Button1"), BM_CLICK, 0, 0);

    // Both clicks have returned by now, so the work no longer uses these files.
    std::filesystem::remove(sample);
    std::filesystem::remove(big);
    SendMessageW(g_window, WM_CLOSE, 0, 0);
    return 0;
}
