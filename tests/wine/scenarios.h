// The scenarios that the Wine test driver runs, one per run of the driver.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "tests/wine/driver_support.h"

namespace palvex_driver {

struct Context {
    Report& report;
    std::wstring exePath;     // PalvexCF.exe, as a Windows path
    std::wstring resultPath;  // the result file; pictures for failures go beside it
    std::wstring game;        // the full-screen stand-in of its row (scenarios.def), or empty
};

// Starts a fresh copy of the tool and waits for its window; reports a failure
// and returns 0 when none shows (scenario_fixture.cpp).
HWND StartTool(Context& context, ToolProcess& tool);

// A scenario with one fresh tool: runs body with it once its window shows;
// false (reported) when none does.
bool WithTool(Context& context, const std::function<void(Report&, ToolProcess&, HWND form)>& body);

// How the F9 scenarios begin: no game window yet; a fresh tool, C1 unchecked
// if asked; the catcher (which notes the display's modes) with the cursor on it
// at 400,300; then startGame(), and the tool minimized by its watcher. Returns
// the tool's window, or 0 once a check has failed.
HWND SetUpWithGame(Context& context, ToolProcess& tool, bool uncheckC1,
                   const std::function<bool()>& startGame);

// The scenarios' functions and their time limits, from their rows.
#define PALVEX_SCENARIO(NAME, FUNCTION, GAME, ROLE, DESKTOP, SESSION, CTEST_SECONDS, WATCHDOG) \
    void FUNCTION(Context& context);                                                           \
    DWORD WATCHDOG();
#define PALVEX_FULLSCREEN(KIND, VARIANT, FUNCTION) void FUNCTION(Context& context);
#include "tests/wine/scenarios.def"
#undef PALVEX_SCENARIO
#undef PALVEX_FULLSCREEN

// With the full-screen stand-in game of the kind (L"d3d9", L"dxgi",
// L"modeset") up as in its F9 scenario, C1 checked, presses F9 pairs times
// each way with that scenario's checks and its "NOTE reaction" lines, calling
// beforePress() before each key-down; stops at the first press that fails.
// Returns how many pairs passed (scenario_fullscreen.cpp).
//
// With extras: ready(form) once the watcher has minimized the tool, before
// the first press; and hidden(form), when every pair passed, after one more
// press that minimizes the game (checked as the others), with the game and
// the tool still up and the display at the desktop's mode. With ticks, the
// program's Timer1 ticks are marked (hooked before ready) and each "NOTE
// reaction" line also gives the reaction from the tick that first saw F9 down.
class TickMarks;
struct FullScreenPairsExtras {
    std::function<void(HWND form)> ready;
    std::function<void(HWND form)> hidden;
    TickMarks* ticks = nullptr;
};
int PressFullScreenPairs(Context& context, std::wstring_view kind, int pairs,
                         const std::function<void()>& beforePress,
                         const FullScreenPairsExtras& extras = {});

}  // namespace palvex_driver
