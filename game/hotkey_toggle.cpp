#include "game/hotkey_toggle.h"

#include <cstdint>

#include "display/display_mode_switcher.h"
#include "game/game_window.h"

namespace palvex {
namespace {

constexpr std::uint32_t kLeftClick = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP;
constexpr int kRestoreC1Value = 1;  // checked; grayed (2) does not count
constexpr std::int32_t kGameWidthPx = 800;
constexpr std::int32_t kGameHeightPx = 600;

}  // namespace

void Timer1Tick(PlatformOperations& platform, ToolState& state) {
    auto& p = platform;
    auto& s = state;
    // A delayed click is pending: the tick does nothing else. An unreadable
    // timer counts as not pending.
    bool clickPending = false;
    GuardedStep([&] { clickPending = p.TimerEnabled(TimerId::Timer2); });
    if (clickPending) return;

    GuardedStep([&] { s.gameWindow = p.FindWindowA(nullptr, kGameWindowTitle); });
    if (IsKeyDown(p, VK_F9) == kFalse) return;

    if (s.gameInFront == kTrue) {
        if (s.gameWindow == 0) return;
        GuardedStep([&] { p.CloseWindow(s.gameWindow); });
        GuardedStep([&] {
            if (p.CheckBoxValue(ControlId::C1) == kRestoreC1Value) {
                Module1::SetDisplayResolution(p, s.desktopWidthPx, s.desktopHeightPx);
            }
        });
        GuardedStep([&] { p.FocusForm(); });
        GuardedStep([&] { p.SetFormWindowState(WindowState::Minimized); });
        GuardedStep([&] { p.SetTimerEnabled(TimerId::Timer2, true); });
        GuardedStep([&] { s.gameInFront = kFalse; });
    } else {
        // Anything but True counts as minimized.
        if (s.gameWindow == 0) return;
        // The display switches first, so the game comes back to the mode it runs in.
        GuardedStep([&] { Module1::SetDisplayResolution(p, kGameWidthPx, kGameHeightPx); });
        GuardedStep([&] { p.ShowWindow(s.gameWindow, SW_SHOWMAXIMIZED); });
        GuardedStep([&] { p.mouse_event(kLeftClick, 0, 0, 0, 0); });
        GuardedStep([&] { s.gameInFront = kTrue; });
    }
}

// The click that follows a minimize, once the desktop has settled; it also ends
// the lock-out.
void Timer2Tick(PlatformOperations& platform) {
    auto& p = platform;
    GuardedStep([&] { p.mouse_event(kLeftClick, 0, 0, 0, 0); });
    GuardedStep([&] { p.SetTimerEnabled(TimerId::Timer2, false); });
}

// The key's position now: only bit 15. Bit 0 would report a press that has
// already ended.
Boolean IsKeyDown(PlatformOperations& platform, int virtualKey) {
    Boolean down = kFalse;
    GuardedStep([&] { down = platform.GetAsyncKeyState(virtualKey) < 0 ? kTrue : kFalse; });
    return down;
}

}  // namespace palvex
