#include "game/hotkey_toggle.h"

#include <cstdint>

#include "game/game_window.h"

namespace palvex {
namespace {

constexpr std::uint32_t kLeftClick = kMouseLeftDown | kMouseLeftUp;
constexpr std::int32_t kGameWidthPx = 800;
constexpr std::int32_t kGameHeightPx = 600;

// Gives the game its show command. CloseWindow and ShowWindow on another
// thread's window wait until that thread has handled them, so a game whose
// window thread has stopped taking messages would hold the tick, and every
// other handler with it, for as long as it is hung. Such a game gets the same
// command posted, and takes it when it wakes. A window that cannot be asked
// counts as answering. True when the game refused to be minimized: a game
// with higher rights than the tool's denies it access.
bool GiveShowCommand(PlatformOperations& platform, WindowHandle game, ShowCommand command) {
    bool hung = false;
    bool refused = false;
    GuardedStep([&] { hung = platform.IsHungAppWindow(game) != 0; });
    GuardedStep([&] {
        if (hung) {
            platform.ShowWindowAsync(game, command);
        } else if (command == ShowCommand::Minimized) {
            if (platform.CloseWindow(game) == 0) {
                refused = platform.GetLastError() == kErrorAccessDenied;
            }
        } else {
            platform.ShowWindow(game, command);
        }
    });
    return refused;
}

}  // namespace

void Timer1Tick(PlatformOperations& platform, ToolState& state, Module1& module1) {
    auto& p = platform;
    auto& s = state;
    // A delayed click is pending: the tick does nothing else. An unreadable
    // timer counts as not pending.
    bool clickPending = false;
    GuardedStep([&] { clickPending = p.TimerEnabled(TimerId::Timer2); });
    if (clickPending) return;

    GuardedStep([&] { s.gameWindow = p.FindWindowA(nullptr, kGameWindowTitle); });
    if (IsKeyDown(p, kVirtualKeyF9) == kFalse) return;
    // Beside a game out of the tool's reach a press would change the display
    // and not the game: it changes neither, and the tool's button flashes.
    if (s.gameWindow != 0 && s.reach.window == s.gameWindow && s.reach.outOfReach) {
        GuardedStep([&] { p.FlashForm(); });
        return;
    }

    if (s.gameInFront == kTrue) {
        if (s.gameWindow == 0) return;
        if (GiveShowCommand(p, s.gameWindow, ShowCommand::Minimized)) {
            // Learnt now: the press stops before the display switch.
            GameReach& reach = ReachOf(s, s.gameWindow);
            reach.outOfReach = true;
            reach.questionDue = !reach.asked;
            GuardedStep([&] { p.FlashForm(); });
            return;
        }
        GuardedStep([&] {
            // Checked only: grayed does not count.
            if (p.CheckBoxValue(ControlId::C1) == CheckState::Checked) {
                module1.SetDisplayResolution(p, s.desktopWidthPx, s.desktopHeightPx);
            }
        });
        GuardedStep([&] { p.FocusForm(); });
        GuardedStep([&] { p.SetFormWindowState(WindowState::Minimized); });
        GuardedStep([&] { p.SetTimerEnabled(TimerId::Timer2, true); });
        s.gameInFront = kFalse;
    } else {
        // Anything but True counts as minimized.
        if (s.gameWindow == 0) return;
        // The display switches first, so the game comes back to the mode it runs in.
        GuardedStep([&] { module1.SetDisplayResolution(p, kGameWidthPx, kGameHeightPx); });
        (void)GiveShowCommand(p, s.gameWindow, ShowCommand::Maximized);
        GuardedStep([&] { p.mouse_event(kLeftClick, 0, 0, 0, 0); });
        s.gameInFront = kTrue;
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
