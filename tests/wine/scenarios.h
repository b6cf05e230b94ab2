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
};

// Starts a fresh copy of the tool and waits for its window; reports a failure
// and returns 0 when none shows.
HWND StartTool(Context& context, ToolProcess& tool);

void RunLayout(Context& context);
void RunKeyboard(Context& context);
void RunMouse(Context& context);
void RunSingleInstance(Context& context);
void RunResources(Context& context);
void RunPixels(Context& context);
void RunWatcher(Context& context);
void RunBehaviour(Context& context);
void RunCentring(Context& context);
void RunF9Toggle(Context& context);
void RunF9WithoutC1(Context& context);
void RunF9WithoutGame(Context& context);
void RunLookalikeTitles(Context& context);
void RunTwoGames(Context& context);
void RunBusyGame(Context& context);
// Full-screen stand-in games (scenario_fullscreen.cpp).
void RunFullScreenD3d9(Context& context);
void RunFullScreenD3d9WithoutC1(Context& context);
void RunFullScreenD3d9Held(Context& context);
void RunFullScreenD3d9ResetFails(Context& context);
void RunFullScreenDxgi(Context& context);
void RunFullScreenDxgiWithoutC1(Context& context);
void RunFullScreenDxgiResetFails(Context& context);
void RunFullScreenModeset(Context& context);
void RunFullScreenModesetWithoutC1(Context& context);
void RunFullScreenModesetResetFails(Context& context);
void RunFullScreenD3d9NoDevice(Context& context);
void RunFullScreenD3d9ResetHangs(Context& context);
void RunFullScreenD3d9ClosesBeforeClick(Context& context);
void RunFullScreenD3d9TwoGames(Context& context);
void RunSoak(Context& context);
DWORD SoakTimeoutMs();  // the soak's watchdog time, from its length
void RunReaction(Context& context);
DWORD ReactionTimeoutMs();
// The reaction with a full-screen stand-in game (scenario_reaction.cpp).
void RunFullScreenReactionD3d9(Context& context);
void RunFullScreenReactionDxgi(Context& context);
void RunFullScreenReactionModeset(Context& context);
DWORD FullScreenReactionTimeoutMs();
// With the full-screen stand-in game of the kind (L"d3d9", L"dxgi",
// L"modeset") up as in its F9 scenario, C1 checked, presses F9 pairs times
// each way with that scenario's checks and its "NOTE reaction" lines, calling
// beforePress() before each key-down; stops at the first press that fails.
// Returns how many pairs passed (scenario_fullscreen.cpp).
//
// With extras: ready(form) once the watcher has minimized the tool, before
// the first press; and hidden(form), when every pair passed, after one more
// press that minimizes the game (checked as the others), with the game and
// the tool still up and the display at the desktop's mode.
struct FullScreenPairsExtras {
    std::function<void(HWND form)> ready;
    std::function<void(HWND form)> hidden;
};
int PressFullScreenPairs(Context& context, std::wstring_view kind, int pairs,
                         const std::function<void()>& beforePress,
                         const FullScreenPairsExtras& extras = {});
void RunStartupTime(Context& context);
DWORD StartupTimeTimeoutMs();
void RunWaitWindow(Context& context);
void RunWaitGame(Context& context);
// A monitor of another DPI, the DPI changing at display switches and behind
// the close question (scenario_dpi.cpp).
void RunDpi(Context& context);
void RunDpiSwitches(Context& context);
DWORD DpiSwitchesTimeoutMs();
void RunDpiQuestion(Context& context);
// Whether each one-line label's text fits it (scenario_texts.cpp).
void RunTexts(Context& context);

}  // namespace palvex_driver
