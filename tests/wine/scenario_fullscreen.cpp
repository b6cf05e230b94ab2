// F9 with full-screen stand-in games (tests/standin_game/standin_KIND.cpp):
// games whose runtime gives the desktop its mode back and loses their device
// (or leaves full screen) when they lose the foreground, and that must reset
// it (or re-enter full screen) before the player sees a frame again.
//
// The presses work as in scenario_f9.cpp: F9 is held down until the tick that
// saw it has acted (a minimize: until the game is iconic; a show: until the
// catcher's WM_DISPLAYCHANGE, inside the tool's tick), and between presses the
// driver waits for the delayed click that ends a minimize's lock-out, on the
// catcher under the cursor.
//
// The tool window is never restored between presses here: a restored tool
// takes the foreground from the game, whose runtime then minimizes it by
// itself. The watcher minimizes the tool when the game comes up, and each
// minimize checks that it stays so.
//
// Each plain press prints what a player feels, for scripts/bench to collect
// (not those after a hold or with a failing reset):
//   NOTE reaction KIND minimize MS  key-down to the game iconic with the display
//                                   at the desktop's mode
//   NOTE reaction KIND show MS      key-down to the first frame presented after
//                                   the reset (or re-entry into full screen)
#include <cstdint>
#include <string>

#include "tests/wine/f9_press.h"
#include "tests/wine/fullscreen_game.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::standin::FullScreenNowMs;

// What differs between the kinds of full-screen game.
struct Kind {
    const wchar_t* name;  // standin_NAME.exe
    // The display after a minimize with C1 unchecked, and why: the tool leaves
    // the mode alone then, but the game's runtime may not.
    Size withoutC1;
    const char* withoutC1Why;
    // Checks what only this kind shows while the game is minimized, if anything.
    void (*checkHidden)(Report& report, const FullScreenGame& game,
                        const std::string& press) = nullptr;
};

constexpr Kind kD3d9{
    L"d3d9", kDesktop,
    // Windows documents this of exclusive full screen too: the runtime gives
    // the desktop its mode back when the device's window loses the
    // foreground. Wine's wined3d does the same, in the game's process, when
    // the window is deactivated (and minimizes it, as it is already).
    "Direct3D 9 gives the desktop its mode back when its window loses the foreground"};

// Wine 8.0's DXGI differs here from what DXGI documents for Windows, where a
// swap chain leaves full screen, and the desktop gets its mode back, when its
// window loses the foreground: Wine keeps the swap chain in full screen at
// 800 x 600 while the window is minimized, and only Present's
// DXGI_STATUS_OCCLUDED tells the game that it is hidden (standin_dxgi.cpp).
// The re-entry on the show asks for the full screen it still has.
void CheckDxgiHidden(Report& report, const FullScreenGame& game, const std::string& press) {
    const int fullScreen = game.SwapChainFullScreen();
    report.Check(fullScreen == 1,
                 press + ": Wine's DXGI keeps the swap chain in full screen while it is hidden",
                 fullScreen == 0 ? "GetFullscreenState says windowed: Wine now leaves full screen "
                                   "as Windows does; expect the mode back without C1 too"
                                 : "the game does not answer");
}

constexpr Kind kDxgi{
    L"dxgi", kGameMode,
    "Wine's DXGI keeps the swap chain in full screen at 800x600 while the game is minimized "
    "(Windows would take it out and give the desktop its mode back)",
    CheckDxgiHidden};

constexpr Kind kModeset{L"modeset", kDesktop,
                        // standin_modeset.cpp: as such games do, it calls ChangeDisplaySettings(
                        // nullptr, 0) itself when it is minimized or deactivated.
                        "the game gives the desktop its mode back itself when it is minimized"};

// What a scenario has running.
struct Session {
    explicit Session(const Kind& kind) : kind(kind), game(kind.name) {}
    ~Session() { CloseCatcher(); }
    const Kind& kind;
    ToolProcess tool;
    FullScreenGame game;
    HWND form = nullptr;
};

// The tool (C1 unchecked if asked), the catcher with the cursor on it, then
// the game over the whole screen at 800 x 600, and the tool minimized by its
// watcher.
bool SetUp(Context& context, Session& session, bool uncheckC1) {
    Report& report = context.report;
    if (!NoGameYet(report)) return false;
    session.form = StartTool(context, session.tool);
    if (!session.form) return false;
    if (uncheckC1 && !UncheckC1(report, session.form)) return false;
    // The cursor where it stays before the game opens under it (scenario_f9.cpp).
    if (!report.Check(CreateCatcher(true) != nullptr, "driver's catcher window opens",
                      "CreateWindowExW failed, error " + std::to_string(GetLastError())) ||
        !report.Check(MoveMouse(kCursor), "cursor at 400,300", "the cursor did not get there")) {
        return false;
    }
    std::string error;
    const std::string game = session.game.name() + " game";
    if (!report.Check(session.game.Start(context.exePath, 30000, error),
                      "the " + game + " opens and runs its device", error)) {
        return false;
    }
    catcher.game = session.game.window();
    Size mode;
    report.Check(WaitForMode(kGameMode, mode), "the " + game + " sets the display to 800x600",
                 "it is " + ToString(mode));
    return WatcherMinimizes(report, session.form);
}

std::string Describe(const Session& session) {
    HWND game = session.game.window();
    RECT box{};
    GetWindowRect(game, &box);
    return "the game is " + WindowState(game) + " at " + std::to_string(box.left) + "," +
           std::to_string(box.top) + " " + std::to_string(box.right - box.left) + "x" +
           std::to_string(box.bottom - box.top) + ", its device " + session.game.StateName() +
           ", the display " + ToString(CurrentMode());
}

// Under Wine, a minimize of a game that draws through OpenGL (as wined3d
// draws every Direct3D game) leaves the wineserver's cursor away from the
// pointer, which has not moved: the minimize unmaps the window's GL child
// under the pointer, and the game's thread handles the X "pointer entered"
// event that this causes only once the window is its icon, so Wine maps the
// event's window-relative place through the icon's (x + icon left, y + 576,
// kept inside the screen: 400,599 or 560,599). Whether the catcher's own
// "entered" event puts it right depends on which of the two threads handles
// its event last, and the tool's delayed click lands where Wine's cursor is.
// So once the game's thread has handled its events, the driver puts the
// cursor where the pointer is, as a mouse that lay still has it; and as an
// event that comes later still shows for 100 ms (GetCursorPos answers
// Wine's cursor for 100 ms after it changed, the X pointer afterwards), the
// driver watches for it until the delayed click has landed (KeepCursor).
int cursorCorrections = 0;

void KeepCursor() {
    POINT now{};
    GetCursorPos(&now);
    if (now.x == kCursor.x && now.y == kCursor.y) return;
    ++cursorCorrections;
    // It does not wait: it runs while F9 is held, whose presses must go on.
    SetCursorPos(kCursor.x, kCursor.y);
}

bool ResyncCursor(const FullScreenGame& game) {
    // Each answer comes from the game's message loop, which reads X events
    // before it handles a message sent to it: after two, the event caused by
    // the minimize has been handled.
    bool answered = false;
    for (int i = 0; i < 2; ++i) game.State(&answered);
    return answered && SetCursorPos(kCursor.x, kCursor.y);
}

// A press from Shown: the game iconic and its device lost, the display at
// expected, the tool still minimized, and the delayed click some 500 ms later
// on the catcher, which ends the lock-out.
void CheckMinimize(Report& report, Session& session, const std::string& press, Size expected,
                   bool timed = true) {
    HWND game = session.game.window();
    const int catcherClicks = catcher.clicks;
    const std::uint32_t downAt = FullScreenNowMs();
    const bool iconic = HoldF9([&] { return IsIconic(game) != 0; }, kActTimeoutMs);
    const ULONGLONG seen = GetTickCount64();
    if (!report.Check(iconic, press + " minimizes the game", Describe(session))) return;

    // What the player waits for: the game gone and the desktop at its mode.
    Size mode;
    const bool atMode =
        PollUntil([&] { return (mode = CurrentMode()) == expected; }, kActTimeoutMs, 1);
    const std::uint32_t settledAt = FullScreenNowMs();
    if (report.Check(atMode, press + " leaves the display at " + ToString(expected),
                     "it is " + ToString(mode)) &&
        timed) {
        report.Note("reaction " + session.game.name() + " minimize " +
                    std::to_string(settledAt - downAt));
    }
    report.Check(session.game.WaitForState(FullScreenState::Lost, kActTimeoutMs),
                 press + ": the game's device is lost", Describe(session));
    report.Check(ResyncCursor(session.game), press + ": the cursor back at 400,300 for Wine",
                 "the game does not answer, or the cursor did not get there");
    report.Check(IsIconic(session.form) != 0, press + ": the tool window stays minimized",
                 "it is " + WindowState(session.form));
    if (session.kind.checkHidden) session.kind.checkHidden(report, session.game, press);

    const bool clicked = PollUntil(
        [&] {
            KeepCursor();
            return catcher.clicks > catcherClicks;
        },
        3000, 5);
    const ULONGLONG delay = clicked ? catcher.lastClickAt - seen : 0;
    report.Check(clicked && catcher.clicks == catcherClicks + 1 && delay >= 400,
                 press + ": one click where the cursor is, some 500 ms later",
                 clicked ? std::to_string(catcher.clicks - catcherClicks) + " came, " +
                               std::to_string(delay) + " ms after the game was minimized"
                         : "no click reached the driver's window under the cursor within 3 s");
    if (clicked) report.Note(press + ": the delayed click came " + std::to_string(delay) + " ms");
}

// A press from Hidden: the display at 800 x 600, the game maximized over the
// whole screen and in the foreground, exactly one click on it where the
// cursor is, and its device reset and drawing again.
void CheckShow(Report& report, Session& session, const std::string& press, bool timed = true) {
    HWND game = session.game.window();
    const int clicksBefore = session.game.Clicks(), catcherClicks = catcher.clicks;
    const int resetsBefore = session.game.Resets();
    const std::uint32_t downAt = FullScreenNowMs();
    const bool switched = HoldF9([] { return false; }, kActTimeoutMs, true);
    if (!report.Check(switched, press + " switches the display",
                      "no WM_DISPLAYCHANGE within " + std::to_string(kActTimeoutMs) + " ms; " +
                          Describe(session))) {
        return;
    }
    // The tool's switch, the one that released F9: the game's own mode set as
    // it comes back (the mode-setter's, wined3d's) may follow at once.
    const DisplayChange& change = catcher.releaseChange;
    report.Check(change.size == kGameMode && change.game == "minimized",
                 press + " switches the display to 800x600 before it shows the game",
                 "the switch was to " + ToString(change.size) + " with the game " + change.game);

    // Reset and drawing: the game has presented a frame since a new reset.
    std::uint32_t firstFrame = 0;
    const bool drawing = PollUntil(
        [&] {
            return session.game.Resets() > resetsBefore &&
                   session.game.FirstFrameAfterReset(firstFrame);
        },
        kActTimeoutMs, 1);
    if (report.Check(drawing, press + ": the game resets its device and presents frames again",
                     Describe(session) + ", " + std::to_string(session.game.Resets()) +
                         " resets (" + std::to_string(resetsBefore) + " before)") &&
        timed) {
        report.Note("reaction " + session.game.name() + " show " +
                    std::to_string(firstFrame - downAt));
    }

    Size mode;
    report.Check(WaitForMode(kGameMode, mode), press + " leaves the display at 800x600",
                 "it is " + ToString(mode));
    const Size screen = ScreenMetrics();
    const bool covers = PollUntil(
        [&] {
            RECT box{};
            GetWindowRect(game, &box);
            return IsZoomed(game) && !IsIconic(game) && box.left == 0 && box.top == 0 &&
                   box.right == screen.width && box.bottom == screen.height;
        },
        kActTimeoutMs);
    report.Check(covers, press + " shows the game maximized over the whole screen",
                 Describe(session));
    report.Check(PollUntil([&] { return GetForegroundWindow() == game; }, kActTimeoutMs),
                 press + ": the game is in the foreground",
                 "the foreground is " + DescribeWindow(GetForegroundWindow()));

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
    report.Check(session.game.State() == FullScreenState::Running,
                 press + ": the game's device runs on", Describe(session));
}

// Every display change that the catcher saw was to the desktop's mode or 800 x 600.
void CheckModes(Report& report) {
    report.Check(catcher.otherModeChanges == 0,
                 "the display never went to a mode but 1024x768 or 800x600",
                 std::to_string(catcher.otherModeChanges) + " changes to others, the last to " +
                     ToString(catcher.lastOtherMode));
    report.Note("display changes seen: " + std::to_string(catcher.displayChanges));
    report.Note("Wine's cursor put back at 400,300 after a late event: " +
                std::to_string(cursorCorrections) + " times");
    NotePressedAgain(report);
}

void RunToggle(Context& context, const Kind& kind, bool uncheckC1) {
    Session session(kind);
    if (!SetUp(context, session, uncheckC1)) return;
    Report& report = context.report;
    const std::string prefix = uncheckC1 ? "C1 unchecked: " : "";
    const Size hidden = uncheckC1 ? kind.withoutC1 : kDesktop;
    if (uncheckC1) report.Note(std::string("without C1: ") + kind.withoutC1Why);
    CheckMinimize(report, session, prefix + "F9", hidden);
    CheckShow(report, session, prefix + "F9 again");
    CheckMinimize(report, session, prefix + "F9 a third time", hidden);
    CheckModes(report);
}

// F9 held down for many polls from Shown: the tool minimizes, waits out the
// lock-out, shows, minimizes again, and so on, while the game's device is
// lost and reset under it. Each minimize sends its delayed click to the
// catcher and each show its click to the game, so the clicks count the
// actions: they alternate, starting with a minimize. Afterwards the game and
// the display agree, the tool answers, and the next press acts.
void RunHeld(Context& context, const Kind& kind) {
    Session session(kind);
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    HWND game = session.game.window();
    const int gameClicks = session.game.Clicks(), catcherClicks = catcher.clicks;

    constexpr DWORD kHeldMs = 1500;  // 15 polls: three lock-outs and what lies between
    Size badMode;
    bool wasIconic = false, resynced = true;
    std::string seen;  // what the driver saw of the game, in ms after the key went down
    const ULONGLONG downAt = GetTickCount64();
    HoldF9(
        [&] {
            const Size mode = CurrentMode();
            if (!AllowedMode(mode)) badMode = mode;
            KeepCursor();
            // Each minimize lasts at least the lock-out, 500 ms: none is missed.
            const bool iconic = IsIconic(game) != 0;
            if (iconic != wasIconic) {
                seen += std::string(iconic ? " minimized +" : " shown +") +
                        std::to_string(GetTickCount64() - downAt);
            }
            if (iconic && !wasIconic) resynced = ResyncCursor(session.game) && resynced;
            wasIconic = iconic;
            return false;
        },
        kHeldMs);
    const ULONGLONG upAt = GetTickCount64() - downAt;
    report.Check(ToolIdle(session.form), "F9 held: the tool answers a message afterwards",
                 "no answer to WM_NULL within 3 s");
    // The tick that read the key just before it went up may have minimized
    // the game after the last look; that tick has ended now.
    if (IsIconic(game) && !wasIconic) resynced = ResyncCursor(session.game) && resynced;
    report.Check(resynced, "F9 held: the cursor back at 400,300 for Wine after each minimize",
                 "the game did not answer, or the cursor did not get there");
    report.Check(badMode == Size{}, "F9 held: the display stays at 1024x768 or 800x600",
                 "it was " + ToString(badMode));

    // The last action's click has landed once the counts alternate as the
    // game's state says: one minimize more than shows while it is iconic.
    int minimizes = 0, shows = 0;
    const bool alternate = PollUntil(
        [&] {
            KeepCursor();
            minimizes = catcher.clicks - catcherClicks;
            shows = session.game.Clicks() - gameClicks;
            return minimizes == shows + (IsIconic(game) ? 1 : 0);
        },
        3000);
    report.Check(alternate && minimizes >= 2 && shows >= 1,
                 "F9 held for 1.5 s minimizes and shows the game in turn",
                 std::to_string(minimizes) + " delayed clicks, " + std::to_string(shows) +
                     " clicks on the game; " + Describe(session));

    Size mode;
    const bool agree = PollUntil(
        [&] {
            mode = CurrentMode();
            const FullScreenState state = session.game.State();
            if (IsIconic(game)) return mode == kDesktop && state == FullScreenState::Lost;
            return IsZoomed(game) && mode == kGameMode && state == FullScreenState::Running &&
                   session.game.FramesSinceReset() > 0;
        },
        kActTimeoutMs);
    report.Check(agree, "F9 released: the game, its device and the display agree",
                 Describe(session));
    report.Note("F9 held, the game seen:" + seen + ", key up +" + std::to_string(upAt) +
                ", the last delayed click +" +
                (catcher.clicks > catcherClicks ? std::to_string(catcher.lastClickAt - downAt)
                                                : std::string("none")) +
                ", the last display change +" +
                std::to_string(static_cast<long long>(catcher.lastChange.at - downAt)) + " to " +
                ToString(catcher.lastChange.size));
    report.Note("F9 held: " + std::to_string(minimizes) + " minimizes, " + std::to_string(shows) +
                " shows, " + std::to_string(session.game.Resets()) + " resets");
    if (IsIconic(game)) {
        CheckShow(report, session, "F9 after the hold", false);
    } else {
        CheckMinimize(report, session, "F9 after the hold", kDesktop, false);
    }
    CheckModes(report);
}

// The game's next reset fails (it tries again later): the show still switches
// the display, shows the game and clicks it; the tool goes on answering, and
// the next presses minimize and show the game as before.
void RunResetFails(Context& context, const Kind& kind) {
    Session session(kind);
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    CheckMinimize(report, session, "F9", kDesktop);
    report.Check(session.game.FailNextReset(), "the game is told to fail its next reset",
                 "PostMessage failed, error " + std::to_string(GetLastError()));
    const int failedBefore = session.game.FailedResets();
    CheckShow(report, session, "F9 again, the reset failing once", false);
    report.Check(session.game.FailedResets() == failedBefore + 1,
                 "the game's first reset failed and a later one succeeded",
                 std::to_string(session.game.FailedResets() - failedBefore) + " failed");
    report.Check(ToolIdle(session.form), "after the failed reset the tool answers a message",
                 "no answer to WM_NULL within 3 s");
    CheckMinimize(report, session, "then F9", kDesktop);
    CheckShow(report, session, "then F9 again");
    CheckModes(report);
}

}  // namespace

int PressFullScreenPairs(Context& context, std::wstring_view kind, int pairs,
                         const std::function<void()>& beforePress) {
    const Kind* chosen = nullptr;
    for (const Kind* candidate : {&kD3d9, &kDxgi, &kModeset}) {
        if (kind == candidate->name) chosen = candidate;
    }
    Report& report = context.report;
    if (!report.Check(chosen != nullptr, "a full-screen stand-in named " + Narrow(kind),
                      "there is none")) {
        return 0;
    }
    Session session(*chosen);
    if (!SetUp(context, session, false)) return 0;
    int passed = 0;
    for (int i = 1; i <= pairs; ++i) {
        const int failures = report.failures();
        beforePress();
        CheckMinimize(report, session, "press " + std::to_string(2 * i - 1), kDesktop);
        if (report.failures() > failures) break;
        beforePress();
        CheckShow(report, session, "press " + std::to_string(2 * i));
        if (report.failures() > failures) break;
        passed = i;
    }
    CheckModes(report);
    return passed;
}

void RunFullScreenD3d9(Context& context) {
    RunToggle(context, kD3d9, false);
}

void RunFullScreenD3d9WithoutC1(Context& context) {
    RunToggle(context, kD3d9, true);
}

void RunFullScreenD3d9Held(Context& context) {
    RunHeld(context, kD3d9);
}

void RunFullScreenD3d9ResetFails(Context& context) {
    RunResetFails(context, kD3d9);
}

void RunFullScreenDxgi(Context& context) {
    RunToggle(context, kDxgi, false);
}

void RunFullScreenDxgiWithoutC1(Context& context) {
    RunToggle(context, kDxgi, true);
}

void RunFullScreenDxgiResetFails(Context& context) {
    RunResetFails(context, kDxgi);
}

void RunFullScreenModeset(Context& context) {
    RunToggle(context, kModeset, false);
}

void RunFullScreenModesetWithoutC1(Context& context) {
    RunToggle(context, kModeset, true);
}

void RunFullScreenModesetResetFails(Context& context) {
    RunResetFails(context, kModeset);
}

}  // namespace palvex_driver
