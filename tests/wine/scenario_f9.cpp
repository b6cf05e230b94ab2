// F9 with the stand-in game: the game minimized and shown again, the display
// switching between the desktop's 1024 x 768 and 800 x 600, the click that
// follows each switch, C1's part in it, and F9 without a game window.
//
// How the driver presses F9. The tool samples the key on a 100 ms tick and acts
// on every tick that finds it down, except in the 500 ms after a minimize. No
// pause follows a show: a key still down at the next tick minimizes the game
// again. So the driver holds F9 down until the tick that saw it has acted, and
// releases it there:
//  - a minimize: as soon as the game is iconic, the tick's first step; the
//    lock-out that the same tick starts covers the few milliseconds until the
//    key is up;
//  - a show: inside the driver's own handler of WM_DISPLAYCHANGE. The tool
//    switches the display before it shows the game, and Wine sends that
//    message to every top-level window from the tool's thread and waits for
//    each answer, so the tick that saw the key cannot end, nor the next one
//    start, before the key is up.
// Between presses the driver waits for the lock-out's end, which shows: the
// tool's delayed click lands on a window of the driver's (the catcher) that lies
// under the cursor once the game and the tool are minimized.
#include <string>

#include "tests/wine/f9_press.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// ---------------------------------------------------------------------------
// Pressing F9

// A press meant to minimize the game: F9 held until the game's state changes
// (a show counts too, so that a wrong toggle shows). Returns when that was
// seen, or 0.
ULONGLONG PressToMinimize(HWND game) {
    const bool wasZoomed = IsZoomed(game);
    const bool changed =
        HoldF9([&] { return IsIconic(game) || IsZoomed(game) != wasZoomed; }, kActTimeoutMs);
    return changed ? GetTickCount64() : 0;
}

// A press meant to show the game: F9 held until the catcher releases it on the
// display switch.
bool PressToShow() {
    return HoldF9([] { return false; }, kActTimeoutMs, true);
}

// ---------------------------------------------------------------------------

// What a scenario has running.
struct Session {
    ToolProcess tool;
    StandInGame game;
    HWND form = nullptr;
    ~Session() { CloseCatcher(); }
};

// Puts the tool window back as the player would: the toggle's own minimize
// must show.
bool RestoreTool(Report& report, HWND form) {
    if (!IsIconic(form)) return true;
    const bool restored = RestoreWindow(form, kActTimeoutMs);
    return report.Check(restored, "the driver restores the tool window", "it stays minimized");
}

bool CursorAtCatcher(Report& report) {
    return report.Check(MoveMouse(kCursor), "cursor at 400,300", "the cursor did not get there");
}

bool OpenCatcher(Report& report) {
    const bool opened = CreateCatcher(true) != nullptr;
    return report.Check(opened, "driver's catcher window opens",
                        "CreateWindowExW failed, error " + std::to_string(GetLastError()));
}

bool StartGame(Context& context, StandInGame& game, const std::wstring& title) {
    std::string error;
    const bool started = game.Start(context.exePath, title, 20000, error);
    return context.report.Check(started, "a window titled \"" + Narrow(title) + "\" opens", error);
}

// The tool (with C1 unchecked if asked), the catcher and the game, the tool
// minimized by the watcher and restored, and the cursor on the catcher.
bool SetUp(Context& context, Session& session, bool uncheckC1) {
    session.form = SetUpWithGame(context, session.tool, uncheckC1, [&] {
        if (!StartGame(context, session.game, kGameTitle)) return false;
        catcher.game = session.game.window();
        return true;
    });
    return session.form && RestoreTool(context.report, session.form);
}

// A press from Shown: the game and the tool minimized, the display restored to
// the desktop's size or left alone, then the delayed click where the cursor is,
// on the catcher, which ends the lock-out. The display must end at expected.
void CheckMinimize(Report& report, Session& session, const std::string& press, bool restores,
                   Size expected) {
    HWND game = session.game.window(), form = session.form;
    if (!RestoreTool(report, form)) return;
    const int catcherClicks = catcher.clicks, displayChanges = catcher.displayChanges;
    const ULONGLONG seen = PressToMinimize(game);
    if (!report.Check(seen && IsIconic(game), press + " minimizes the game",
                      "the game window is " + WindowState(game) + " " +
                          std::to_string(kActTimeoutMs) + " ms after F9 went down")) {
        return;
    }
    const bool toolMinimized = WaitUntilMinimized(form, kActTimeoutMs);
    report.Check(toolMinimized, press + " minimizes the tool window", "it is " + WindowState(form));

    // The click follows the tick, so every display change of the tick has
    // reached the catcher by then.
    const bool clicked = WaitForDelayedClick(catcherClicks);
    const ULONGLONG delay = clicked ? catcher.lastClickAt - seen : 0;
    report.Check(clicked && catcher.clicks == catcherClicks + 1 && delay >= 400,
                 press + ": one click where the cursor is, some 500 ms later",
                 clicked ? std::to_string(catcher.clicks - catcherClicks) + " came, " +
                               std::to_string(delay) + " ms after the game was minimized"
                         : "no click reached the driver's window under the cursor within 3 s");
    if (clicked) {
        report.Note(press + ": the delayed click came " + std::to_string(delay) +
                    " ms after the minimize was seen");
    }

    const int changes = catcher.displayChanges - displayChanges;
    if (restores) {
        report.Check(
            changes == 1 && catcher.lastChange.size == kDesktop &&
                catcher.lastChange.game == "minimized",
            press + " minimizes the game, then switches the display to " + ToString(kDesktop),
            std::to_string(changes) + " display changes, the last to " +
                ToString(catcher.lastChange.size) + " with the game " + catcher.lastChange.game);
    } else {
        report.Check(changes == 0, press + " changes no display mode",
                     std::to_string(changes) + " display changes, the last to " +
                         ToString(catcher.lastChange.size));
    }
    Size mode;
    const bool atSize = WaitForMode(expected, mode);
    report.Check(
        atSize, press + " leaves the display at " + ToString(expected),
        "it is " + ToString(mode) + " (GetSystemMetrics: " + ToString(ScreenMetrics()) + ")");
}

// A press from Hidden: the display switched to 800 x 600, then the game shown
// maximized and sent one click where the cursor is.
void CheckShow(Report& report, Session& session, const std::string& press) {
    HWND game = session.game.window();
    const int catcherClicks = catcher.clicks, clicksBefore = session.game.Clicks();
    const int displayChanges = catcher.displayChanges;
    const bool switched = PressToShow();
    if (!report.Check(switched, press + " switches the display",
                      "no WM_DISPLAYCHANGE within " + std::to_string(kActTimeoutMs) +
                          " ms; the display is " + ToString(CurrentMode()) + ", the game window " +
                          WindowState(game))) {
        return;
    }
    const DisplayChange change = catcher.lastChange;
    report.Check(catcher.displayChanges == displayChanges + 1 && change.size == kGameMode &&
                     change.game == "minimized",
                 press + " switches the display to 800x600 before it shows the game",
                 std::to_string(catcher.displayChanges - displayChanges) +
                     " display changes, the last to " + ToString(change.size) + " with the game " +
                     change.game);
    report.Note(press + ": at WM_DISPLAYCHANGE the driver read EnumDisplaySettingsW " +
                ToString(change.mode) + ", GetSystemMetrics " + ToString(change.metrics));
    Size mode;
    const bool atSize = WaitForMode(kGameMode, mode);
    report.Check(atSize, press + " leaves the display at 800x600", "it is " + ToString(mode));
    const bool shown = PollUntil([&] { return IsZoomed(game) && !IsIconic(game); }, kActTimeoutMs);
    report.Check(shown, press + " shows the game maximized",
                 "the game window is " + WindowState(game));

    int clicks = -1;
    PollUntil([&] { return (clicks = session.game.Clicks()) > clicksBefore; }, kActTimeoutMs);
    if (clicks > clicksBefore) {
        // Nothing more may follow: neither a second click nor a delayed one.
        ToolIdle(session.form);
        PollUntil([&] { return (clicks = session.game.Clicks()) != clicksBefore + 1; }, 1000);
    }
    report.Check(clicks == clicksBefore + 1 && catcher.clicks == catcherClicks,
                 press + " sends the game one click",
                 "the game received " + std::to_string(clicks - clicksBefore) +
                     ", the window behind it " + std::to_string(catcher.clicks - catcherClicks));
    POINT where{-1, -1};
    const bool landed = session.game.LastClick(where);
    report.Check(landed && where.x == kCursor.x && where.y == kCursor.y,
                 press + ": the click lands where the cursor is",
                 landed ? "it landed at " + std::to_string(where.x) + "," + std::to_string(where.y)
                        : "the game received none");
}

}  // namespace

void RunF9Toggle(Context& context) {
    Session session;
    if (!SetUp(context, session, false)) return;
    CheckMinimize(context.report, session, "F9", true, kDesktop);
    CheckShow(context.report, session, "F9 again");
    CheckMinimize(context.report, session, "F9 a third time", true, kDesktop);
    NotePressedAgain(context.report);
}

void RunF9WithoutC1(Context& context) {
    Session session;
    if (!SetUp(context, session, true)) return;
    CheckMinimize(context.report, session, "C1 unchecked: F9", false, kDesktop);
    CheckShow(context.report, session, "C1 unchecked: F9 again");
    CheckMinimize(context.report, session, "C1 unchecked: F9 a third time", false, kGameMode);
    NotePressedAgain(context.report);
}

// Beside a window whose title only begins with the game's, F9 changes nothing;
// and the toggle still believes the game shown: the first F9 with a game window
// minimizes it.
void RunF9WithoutGame(Context& context) {
    Report& report = context.report;
    Session session;
    if (!NoGameYet(report)) return;
    HWND form = session.form = StartTool(context, session.tool);
    if (!form) return;
    StandInGame decoy;
    if (!OpenCatcher(report) || !CursorAtCatcher(report) ||
        !StartGame(context, decoy, L"CrossFire Launcher")) {
        return;
    }
    RECT before{};
    GetWindowRect(form, &before);
    const int displayChanges = catcher.displayChanges;

    HoldF9([] { return false; }, 300);  // three ticks
    ToolIdle(form);
    // A tick that acted has ended; a minimize would also click 500 ms later.
    std::string what;
    PollUntil(
        [&] {
            RECT now{};
            GetWindowRect(form, &now);
            if (IsIconic(form) || !EqualRect(&now, &before)) {
                what = "the tool window is " + WindowState(form) + " at " +
                       std::to_string(now.left) + "," + std::to_string(now.top);
            }
            if (decoy.window() && WindowState(decoy.window()) != "restored")
                what = "the \"CrossFire Launcher\" window is " + WindowState(decoy.window());
            if (catcher.displayChanges != displayChanges || CurrentMode() != kDesktop)
                what = "the display changed to " + ToString(CurrentMode());
            if (catcher.clicks != 0) what = "a click came";
            return !what.empty();
        },
        1000);
    report.Check(what.empty(), "F9 without a game window changes nothing", what);

    decoy.Terminate();
    if (!StartGame(context, session.game, kGameTitle)) return;
    HWND game = catcher.game = session.game.window();
    const ULONGLONG seen = PressToMinimize(game);
    report.Check(seen && IsIconic(game), "then the first F9 with the game minimizes it",
                 "the game window is " + WindowState(game));
    NotePressedAgain(report);
}

// For scripts/run: waits until the stand-in game that it started shows and has
// painted its window, and the tool has minimized itself on seeing it.
void RunWaitGame(Context& context) {
    Report& report = context.report;
    HWND game = nullptr;
    const bool shown = PollUntil(
        [&] {
            game = FindWindowW(nullptr, kGameTitle);
            return game && IsWindowVisible(game);
        },
        60000, 100);
    if (!report.Check(shown, "game window shows", "none within 60 s")) return;
    const auto forms = VisibleTopLevelWindows(kFormClass, 0);
    const bool toolMinimized = !forms.empty() && WaitUntilMinimized(forms.front(), 10000);
    report.Check(toolMinimized, "tool window minimized", "it stays as it was for 10 s");
    // Painted: the same picture twice in a row.
    ScreenCapture previous, now;
    const bool still = PollUntil(
        [&] {
            RECT box{};
            GetWindowRect(game, &box);
            previous = now;
            return now.Take(box) && now.width() > 0 && now == previous;
        },
        10000, 200);
    report.Check(still, "game window painted", "it kept changing for 10 s");
}

}  // namespace palvex_driver
