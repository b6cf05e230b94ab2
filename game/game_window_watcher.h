// The game-window watcher: minimizes the tool once each time a game window
// comes up. Timer4 waits for one to appear, Timer5 for it to go; their enabled
// flags are its whole state. Unguarded.
#pragma once

#include "app/tool_state.h"
#include "platform/platform_operations.h"

namespace palvex {

void Timer4Tick(PlatformOperations& platform, ToolState& state);
void Timer5Tick(PlatformOperations& platform, ToolState& state);

}  // namespace palvex
