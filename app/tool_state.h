// The window-level variables that the main window and the game-window control
// share. Zero when the window is created; start-up fills the first five.
#pragma once

#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex {

struct ToolState {
    std::int32_t desktopWidthPx = 0;   // pixels, at start
    std::int32_t desktopHeightPx = 0;  // pixels, at start
    std::int32_t savedFormHeight = 0;  // twips, outer, at load
    std::int32_t savedFormWidth = 0;   // twips, outer, at load
    Boolean gameInFront = kFalse;      // kTrue: the next F9 minimizes the game
    WindowHandle gameWindow = 0;       // the last lookup of the game window
};

}  // namespace palvex
