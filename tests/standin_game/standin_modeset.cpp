// A stand-in for an older full-screen game that sets the display mode itself:
// ChangeDisplaySettingsW(800 x 600, CDS_FULLSCREEN) and a WS_POPUP window
// titled "CrossFire" (or --title) over the whole screen, drawn with GDI. It
// answers the driver's messages (fullscreen_protocol.h) and counts the left
// clicks it receives as standin_game.exe does.
//
//   standin_modeset.exe [--title TITLE] [--rect LEFT,TOP,WIDTH,HEIGHT]
//
// --rect is accepted as standin_game takes it and has no effect: the window
// always covers the screen at 0,0 (the cursor's place of the F9 scenarios,
// 400,300, lies inside it).
//
// As such games do, it gives the mode back (ChangeDisplaySettingsW(nullptr,
// 0)) when it goes to the background: on WM_ACTIVATEAPP(FALSE), and also when
// it is minimized while it keeps the activation (Wine leaves a window that
// CloseWindow minimizes active, so no WM_ACTIVATEAPP comes). It is then Lost.
// When it comes back (WM_ACTIVATEAPP(TRUE), or shown again while active) it
// sets 800 x 600 with CDS_FULLSCREEN again, a reset, and repaints: frames are
// its WM_PAINTs, the first one after a reset is its first frame.
//
// kFailNextReset makes the next mode set be skipped once (ResetFailed,
// counted in kQueryFailedResets); it tries again kRetryMs later, as it does
// when ChangeDisplaySettingsW itself fails.
//
// Each change of state is written to stderr with the FullScreenNowMs time.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/standin_game/standin_support.h"

namespace {

using namespace palvex::standin;

constexpr wchar_t kClassName[] = L"PalvexStandInModeset";
constexpr DWORD kWidth = 800, kHeight = 600;
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 500;

struct Game : FullScreenReport {
    ClickCounter clicks;
    HWND window = nullptr;
    bool active = false;
    bool retryPending = false;  // a failed reset waits for kRetryTimer
};
Game game;

void Trace(const char* what, long value = 0) {
    std::fprintf(stderr, "standin_modeset %u: %s (%ld)\n", FullScreenNowMs(), what, value);
    std::fflush(stderr);
}

void SetState(FullScreenState state, long value = 0) {
    if (state == game.state) return;
    game.state = state;
    Trace(StateName(state), value);
}

void Failed(LONG result) {
    ++game.failedResets;
    SetState(FullScreenState::ResetFailed, result);
    game.retryPending = SetTimer(game.window, kRetryTimer, kRetryMs, nullptr) != 0;
}

// 800 x 600 with CDS_FULLSCREEN, and the window over the whole screen: the
// first time, or a reset.
void SetGameMode() {
    const bool reset = game.state != FullScreenState::Starting;
    if (reset && game.failNextReset) {
        game.failNextReset = false;
        Failed(0);
        return;
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = kWidth;
    mode.dmPelsHeight = kHeight;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    if (result != DISP_CHANGE_SUCCESSFUL) {
        Trace("ChangeDisplaySettingsW(800x600, CDS_FULLSCREEN) failed", result);
        if (reset) Failed(result);
        return;
    }
    // A window that the player (or the tool) maximized already covers the
    // screen; any other is put over it.
    if (!IsZoomed(game.window)) {
        SetWindowPos(game.window, nullptr, 0, 0, static_cast<int>(kWidth),
                     static_cast<int>(kHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (reset) ++game.resets;
    game.framesSinceReset = 0;
    game.firstFrameAfterReset = 0;
    SetState(FullScreenState::Running);
    InvalidateRect(game.window, nullptr, TRUE);
}

void GiveModeBack(const char* why) {
    if (game.state != FullScreenState::Running) return;
    Trace(why);
    const LONG result = ChangeDisplaySettingsW(nullptr, 0);
    if (result != DISP_CHANGE_SUCCESSFUL)
        Trace("ChangeDisplaySettingsW(nullptr, 0) failed", result);
    SetState(FullScreenState::Lost, result);
}

// Back in front: a reset, unless the mode is set already or a failed one
// waits for its retry.
void ComeBack(const char* why) {
    if (game.state == FullScreenState::Running || game.retryPending || IsIconic(game.window)) {
        return;
    }
    Trace(why);
    SetGameMode();
}

void Paint(HWND window) {
    PaintText(window, game.state == FullScreenState::Running ? RGB(96, 48, 16) : RGB(64, 64, 64),
              L"Stand-in game (sets the display mode)\nLeft clicks received: " +
                  std::to_wstring(game.clicks.clicks) + L"\nResets: " +
                  std::to_wstring(game.resets) + L"\nDisplay: " +
                  std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L" x " +
                  std::to_wstring(GetSystemMetrics(SM_CYSCREEN)));
    if (game.state == FullScreenState::Running && game.framesSinceReset++ == 0) {
        game.firstFrameAfterReset = FullScreenNowMs();
        Trace("first frame");
    }
}

void TraceClick(HWND, bool clicked) {
    if (clicked) Trace("click");
}

std::optional<LRESULT> OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_ACTIVATEAPP:
            game.active = wParam != FALSE;
            if (game.active) {
                ComeBack("WM_ACTIVATEAPP TRUE");
            } else {
                GiveModeBack("WM_ACTIVATEAPP FALSE");
            }
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                GiveModeBack("minimized");
            } else if (game.active) {
                ComeBack("shown again while active");
            }
            break;
        case WM_TIMER:
            if (wParam != kRetryTimer) break;
            KillTimer(window, kRetryTimer);
            game.retryPending = false;
            // Not in front now: the next ComeBack tries.
            if (game.active) ComeBack("retry");
            return 0;
        case WM_DESTROY:
            // A game that ends gives the mode back.
            if (game.state == FullScreenState::Running) ChangeDisplaySettingsW(nullptr, 0);
            break;
    }
    return std::nullopt;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Its place is always the whole screen: a --rect is taken and left unused.
    Placement placement;
    (void)ReadCommandLine(placement);

    game.window = OpenWindow(instance,
                             {kClassName,
                              placement.title.c_str(),
                              WS_POPUP,
                              {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)}},
                             {OnMessage, &game.clicks, TraceClick, &game, Paint});
    if (game.window == nullptr) return 1;
    SetGameMode();
    if (game.state != FullScreenState::Running) return 3;
    ShowWindow(game.window, SW_SHOWNORMAL);
    return RunMessageLoop();
}
