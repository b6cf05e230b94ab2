// The game-window watcher: the tool window is minimized once each time a
// window titled "CrossFire" comes up, stays restored by hand while that window
// exists, and is minimized again only for a new one after the old one has gone.
// The game is the stand-in game of tests/standin_game.
#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// The watcher looks once a second; Wine's timers and window changes may lag.
constexpr DWORD kMinimizeDeadlineMs = 3000;
// Three and a half watcher periods.
constexpr DWORD kWatchMs = 3500;

std::string StateOf(HWND form) {
    if (!IsWindow(form)) return "the tool window is gone";
    return std::string("the tool window is ") + (IsIconic(form) ? "minimized" : "not minimized");
}

// Checks that the tool window turns minimized within the deadline, and says how soon.
bool CheckMinimizedSoon(Report& report, HWND form, const std::string& name) {
    const ULONGLONG start = GetTickCount64();
    const bool minimized = WaitUntilMinimized(form, kMinimizeDeadlineMs);
    const ULONGLONG took = GetTickCount64() - start;
    if (minimized) report.Note(name + ": after " + std::to_string(took) + " ms");
    return report.Check(
        minimized, name,
        "not minimized within " + std::to_string(kMinimizeDeadlineMs) + " ms; " + StateOf(form));
}

// Watches the tool window for a few watcher periods: it must not turn minimized.
bool CheckStaysRestored(Report& report, HWND form, const std::string& name) {
    const ULONGLONG start = GetTickCount64();
    const bool minimized =
        PollUntil([&] { return IsIconic(form) || !IsWindow(form); }, kWatchMs, 50);
    return report.Check(
        !minimized, name,
        StateOf(form) + " " + std::to_string(GetTickCount64() - start) + " ms into the watch");
}

// Restores the tool window from outside, as a click on its taskbar entry does.
bool RestoreByHand(Report& report, HWND form, const std::string& name) {
    if (RestoreWindow(form, 3000)) return true;
    report.Fail(name, "still minimized 3 s after ShowWindow(SW_RESTORE)");
    return false;
}

bool StartGame(Report& report, const Context& context, StandInGame& game,
               const std::wstring& title) {
    std::string error;
    if (game.Start(context.exePath, title, 10000, error)) return true;
    report.Fail("stand-in game \"" + Narrow(title) + "\" starts", error);
    return false;
}

}  // namespace

void RunWatcher(Context& context) {
    WithTool(context, [&](Report& report, ToolProcess& tool, HWND form) {
        // A title that only begins with the game's is not the game. This window
        // stays open throughout, so the watcher must also see the game go away
        // while it is there.
        StandInGame folder;
        if (!StartGame(report, context, folder, L"CrossFire - Folder")) return;
        CheckStaysRestored(report, form,
                           "no game: a \"CrossFire - Folder\" window leaves the tool");

        StandInGame game;
        if (!StartGame(report, context, game, kGameTitle)) return;
        if (!CheckMinimizedSoon(report, form, "minimized when a game window appears")) return;
        if (!RestoreByHand(report, form, "restored by hand")) return;
        CheckStaysRestored(report, form, "stays restored while the same game window exists");

        std::string error;
        if (!game.Close(error)) {
            report.Fail("stand-in game closes on WM_CLOSE", error);
            return;
        }
        // More than two watcher periods without a game: the watcher has seen it gone.
        CheckStaysRestored(report, form, "the game closing leaves the tool as it is");

        StandInGame next;
        if (!StartGame(report, context, next, kGameTitle)) return;
        CheckMinimizedSoon(report, form, "minimized again when a new game window appears");

        // A tool started while the game runs.
        tool.Terminate();
        ToolProcess late;
        form = StartTool(context, late);
        if (!form) return;
        if (!CheckMinimizedSoon(report, form, "started while the game runs: minimized soon after"))
            return;
        if (!RestoreByHand(report, form, "started while the game runs: restored by hand")) return;
        CheckStaysRestored(report, form, "started while the game runs: minimized only once");
    });
}

}  // namespace palvex_driver
