// The window-level variables that the main window and the game-window control
// share. Zero when the window is created; start-up fills the first five.
#pragma once

#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex {

// What the tool knows of one game window's reach: a game that runs with higher
// rights than the tool refuses its commands. Begun afresh for each new window.
struct GameReach {
    WindowHandle window = 0;   // the game window it concerns
    bool rightsRead = false;   // its process's rights were asked for, once
    bool outOfReach = false;   // its rights said so, or it refused a command
    bool asked = false;        // the restart question was asked for it
    bool questionDue = false;  // to ask when the tool window next comes back
};

struct ToolState {
    std::int32_t desktopWidthPx = 0;   // pixels, at start
    std::int32_t desktopHeightPx = 0;  // pixels, at start
    std::int32_t savedFormHeight = 0;  // twips, outer, at load
    std::int32_t savedFormWidth = 0;   // twips, outer, at load
    Boolean gameInFront = kFalse;      // kTrue: the next F9 minimizes the game
    WindowHandle gameWindow = 0;       // the last lookup of the game window
    GameReach reach;
};

// The reach facts held, made the ones of this window from now on.
inline GameReach& ReachOf(ToolState& state, WindowHandle game) {
    if (state.reach.window != game) state.reach = GameReach{.window = game};
    return state.reach;
}

}  // namespace palvex
