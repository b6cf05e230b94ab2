// The F9 toggle: on each poll of Timer1, F9 minimizes the game (and, with C1
// checked, restores the desktop's own resolution) or shows it maximized at
// 800 x 600. Timer2 sends the delayed click after a minimize and locks the
// toggle out until then. All three operations are guarded. A game whose window
// is hung gets its show command posted rather than sent, so that the tick goes
// on without waiting for it. Beside a game out of the tool's reach (higher
// rights: known from its token, or from a minimize it refuses) a press changes
// neither the display nor the game and flashes the tool's button instead.
#pragma once

#include "app/tool_state.h"
#include "display/display_mode_switcher.h"
#include "platform/platform_operations.h"

namespace palvex {

void Timer1Tick(PlatformOperations& platform, ToolState& state, Module1& module1);
void Timer2Tick(PlatformOperations& platform);
Boolean IsKeyDown(PlatformOperations& platform, int virtualKey);

}  // namespace palvex
