// A stand-in for the game: one top-level window titled "CrossFire" (or the
// title given with --title) that counts the left clicks it receives.
//
//   standin_game.exe [--title TITLE] [--rect LEFT,TOP,WIDTH,HEIGHT]
//
// It opens at --rect (in screen pixels), by default 640 x 480 at 40,40. A test
// that wants the window elsewhere opens it there: a window moved after it came
// up under the cursor leaves Wine's own idea of the cursor wrong whenever the
// window's thread handles the X "pointer entered" event only after the move
// (Wine maps the event's window-relative position through the window's new
// place), and the next click without a move lands beside the window.
//
// Tests ask it for its count with kQueryClicks (SendMessage returns it), for
// where the last click was released with kQueryLastClick (screen coordinates,
// x in the low word and y in the high word, or -1 before any click), and read
// its window state with IsIconic / IsZoomed like any other window. It shows
// the count and the desktop's size, so that a person watching sees both.
//
// kMakeBusy, posted with wParam = milliseconds, plays a game whose window
// thread is busy: the window procedure sleeps that long without pumping
// messages, so every message sent to the window meanwhile (ShowWindow from
// another process, SendMessageTimeout, WM_DISPLAYCHANGE) waits until it wakes.
// Post it (PostMessage): a sender would wait out the busy time itself.
#include <windows.h>

#include <string>

#include "tests/standin_game/standin_support.h"

namespace {

using palvex::standin::ClickCounter;
using palvex::standin::Placement;

constexpr UINT kQueryClicks = WM_APP + 1;
constexpr UINT kQueryLastClick = WM_APP + 2;
constexpr UINT kMakeBusy = WM_APP + 3;
constexpr wchar_t kClassName[] = L"PalvexStandInGame";

ClickCounter clicks;

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH background = CreateSolidBrush(RGB(32, 32, 96));
    FillRect(dc, &client, background);
    DeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring text = L"Stand-in game\nLeft clicks received: " +
                              std::to_wstring(clicks.clicks) + L"\nDesktop: " +
                              std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L" x " +
                              std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
    RECT box = client;
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_CALCRECT);
    const int textHeight = box.bottom - box.top;
    box = client;
    box.top = (client.bottom - textHeight) / 2;
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER);
    EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            clicks.OnButton(window, message, lParam);
            return 0;
        case WM_LBUTTONUP:
            clicks.OnButton(window, message, lParam);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_SIZE:
        case WM_DISPLAYCHANGE:
            InvalidateRect(window, nullptr, TRUE);
            break;
        case kQueryClicks:
            return clicks.clicks;
        case kQueryLastClick:
            return clicks.lastClick;
        case kMakeBusy:
            Sleep(static_cast<DWORD>(wParam));
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Placement placement;
    placement.place = {40, 40, 640, 480};
    if (!palvex::standin::ReadCommandLine(placement)) return 2;
    const RECT& place = placement.place;

    palvex::standin::RegisterStandInClass(instance, WindowProc, kClassName);

    HWND window =
        CreateWindowExW(0, kClassName, placement.title.c_str(), WS_OVERLAPPEDWINDOW, place.left,
                        place.top, place.right, place.bottom, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
