#include "game/game_window_watcher.h"

namespace palvex {

void Timer4Tick(PlatformOperations& platform, ToolState& state) {
    (void)platform, (void)state;  // filled in with the watcher
}

void Timer5Tick(PlatformOperations& platform, ToolState& state) {
    (void)platform, (void)state;
}

}  // namespace palvex
