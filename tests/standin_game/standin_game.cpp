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
// its window state with IsIconic / IsZoomed like any other window, and when
// its window was last told that it is minimized or maximized with
// kQuerySizedAt (fullscreen_protocol.h), to the microsecond. It shows the
// count and the desktop's size, so that a person watching sees both.
//
// kMakeBusy, posted with wParam = milliseconds, plays a game whose window
// thread is busy: the window procedure sleeps that long without pumping
// messages, so every message sent to the window meanwhile (ShowWindow from
// another process, SendMessageTimeout, WM_DISPLAYCHANGE) waits until it wakes.
// Post it (PostMessage): a sender would wait out the busy time itself. It
// waits on an event (kWakeEventPrefix and its process id), so a test can wake
// it early: a wParam longer than the test plays a game frozen for good.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/standin_game/standin_support.h"

namespace {

using namespace palvex::standin;

constexpr wchar_t kClassName[] = L"PalvexStandInGame";

ClickCounter clicks;
// NowUs32 at the last WM_SIZE of each kind, 0 before any.
std::uint32_t minimizedAtUs = 0, maximizedAtUs = 0;

std::optional<LRESULT> OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) minimizedAtUs = NowUs32();
            if (wParam == SIZE_MAXIMIZED) maximizedAtUs = NowUs32();
            break;
        case kQuerySizedAt:
            return static_cast<LRESULT>(wParam == SIZE_MINIMIZED   ? minimizedAtUs
                                        : wParam == SIZE_MAXIMIZED ? maximizedAtUs
                                                                   : 0);
    }
    return std::nullopt;
}

void Paint(HWND window) {
    PaintText(window, RGB(32, 32, 96),
              L"Stand-in game\nLeft clicks received: " + std::to_wstring(clicks.clicks) +
                  L"\nDesktop: " + std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L" x " +
                  std::to_wstring(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Placement placement;
    placement.place = {40, 40, 640, 480};
    if (!ReadCommandLine(placement)) return 2;

    HWND window = OpenWindow(
        instance, {kClassName, placement.title.c_str(), WS_OVERLAPPEDWINDOW, placement.place},
        {OnMessage, &clicks, nullptr, nullptr, Paint});
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    return RunMessageLoop();
}
