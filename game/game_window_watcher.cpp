#include "game/game_window_watcher.h"

#include "game/game_window.h"

namespace palvex {

// Each tick enables the other timer before it disables its own: with both
// stopped the watcher would never look again.

void Timer4Tick(PlatformOperations& platform, ToolState& state) {
    state.gameWindow = platform.FindWindowA(nullptr, kGameWindowTitle);
    if (state.gameWindow == 0) return;
    platform.SetFormWindowState(WindowState::Minimized);
    platform.SetTimerEnabled(TimerId::Timer5, true);
    platform.SetTimerEnabled(TimerId::Timer4, false);
}

void Timer5Tick(PlatformOperations& platform, ToolState& state) {
    state.gameWindow = platform.FindWindowA(nullptr, kGameWindowTitle);
    if (state.gameWindow != 0) return;
    platform.SetTimerEnabled(TimerId::Timer4, true);
    platform.SetTimerEnabled(TimerId::Timer5, false);
}

}  // namespace palvex
