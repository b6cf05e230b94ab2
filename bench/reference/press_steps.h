// What one press of F9 does on the tool's Timer1 tick, step by step in its
// order, for the reaction limit to do the same (reaction_limit.cpp runs these
// tables) and for the logic bench to check that the tool's press still asks
// these of its platform, as many times each (bench/logic/tick_cases.cpp). A
// call that the tool adds or drops fails that check until the table has it too.
#pragma once

#include <array>

namespace palvex::bench {

enum class PressStep {
    AskIfGameHung,        // IsHungAppWindow(game)
    MinimizeGame,         // CloseWindow(game); ShowWindowAsync(game, SW_MINIMIZE) when hung
    ReadC1,               // C1's check (BM_GETCHECK)
    SwitchIfC1ToDesktop,  // with C1 checked, the switch to the desktop's mode
    FocusTool,            // SetForegroundWindow and SetFocus of the tool's window
    MinimizeTool,         // ShowWindow(tool, SW_MINIMIZE)
    ArmDelayedClick,      // Timer2 started
    SwitchToGameMode,     // the switch to 800 x 600
    MaximizeGame,         // ShowWindow(game, SW_SHOWMAXIMIZED); ShowWindowAsync when hung
    Click,                // mouse_event, a left click
};

// With the game in front: it is minimized and the tool comes up minimized.
inline constexpr std::array kMinimizePress = {
    PressStep::AskIfGameHung,       PressStep::MinimizeGame, PressStep::ReadC1,
    PressStep::SwitchIfC1ToDesktop, PressStep::FocusTool,    PressStep::MinimizeTool,
    PressStep::ArmDelayedClick,
};

// With the game minimized: the display goes to 800 x 600 and the game is shown.
inline constexpr std::array kShowPress = {
    PressStep::SwitchToGameMode,
    PressStep::AskIfGameHung,
    PressStep::MaximizeGame,
    PressStep::Click,
};

}  // namespace palvex::bench
