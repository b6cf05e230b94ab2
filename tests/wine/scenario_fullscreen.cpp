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
//   NOTE reaction KIND minimize MS [TICK_MS]  key-down to the game iconic with
//                                   the display at the desktop's mode
//   NOTE reaction KIND show MS [TICK_MS]      key-down to the first frame
//                                   presented after the reset (or re-entry
//                                   into full screen)
// TICK_MS, when the program's ticks are marked (TickMarks, f9_press.h), is the
// same reaction from the start of the Timer1 tick that first saw F9 down: the
// reaction without the wait for the poll. Those presses are polled every
// millisecond, F9's state and the game's alike.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/wine/f9_press.h"
#include "tests/wine/fullscreen_game.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::standin::FullScreenNowMs;
using palvex::standin::NowMs;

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

// The kind named name; kUnknownKind when none is.
constexpr Kind kUnknownKind{L"", kDesktop, ""};
const Kind& KindNamed(std::wstring_view name) {
    for (const Kind* kind : {&kD3d9, &kDxgi, &kModeset}) {
        if (name == kind->name) return *kind;
    }
    return kUnknownKind;
}

// What a scenario has running. The presses' checks look at target, the game
// that the tool's lookup finds: game, unless a scenario runs a second one.
struct Session {
    explicit Session(const Kind& kind, std::wstring arguments = {}, bool device = true)
        : kind(kind), game(kind.name, std::move(arguments)), device(device) {}
    ~Session() { CloseCatcher(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    const Kind& kind;
    ToolProcess tool;
    FullScreenGame game;
    FullScreenGame* target = &game;
    // False for a game that never creates its device: nothing to lose or reset.
    bool device;
    HWND form = nullptr;
    // The program's Timer1 ticks, when marked: the timed presses are then
    // also timed from the tick, and polled every millisecond.
    const TickMarks* ticks = nullptr;
    DWORD pollMs = 5;
};

// The timed press's NOTE line: "reaction KIND DIRECTION MS", and the
// milliseconds since the tick that first saw F9 down when the ticks are
// marked; a failure instead when they are and that tick has no mark.
void NoteReaction(Report& report, const Session& session, const std::string& press,
                  const char* direction, std::uint32_t keyDownMs, double downMs,
                  std::int64_t sinceDown, const std::function<double(double)>& sinceTick) {
    std::string line =
        "reaction " + session.target->name() + " " + direction + " " + std::to_string(sinceDown);
    if (session.ticks) {
        double tickStart = 0;
        // Only a failure is reported: a pass would add a line per press.
        if (!session.ticks->FirstDownTick(downMs, tickStart)) {
            report.Fail(press + ": the tick that first saw F9 down is marked",
                        "no tick marked F9 down after the key-down at " +
                            std::to_string(keyDownMs) + " ms");
            return;
        }
        char figure[32];
        std::snprintf(figure, sizeof figure, " %.1f", sinceTick(tickStart));
        line += figure;
    }
    report.Note(line);
}

// Makes game the one the checks look at, and the one whose state the catcher notes.
void Aim(Session& session, FullScreenGame& game) {
    session.target = &game;
    catcher.game = game.window();
}

// Starts the session's game over the whole screen: with its device, which
// sets the display to 800 x 600; without, the display stays as it is.
bool StartGame(Context& context, Session& session, FullScreenGame& game) {
    Report& report = context.report;
    std::string error;
    const std::string name = "the " + game.name() + " game";
    const FullScreenState until =
        session.device ? FullScreenState::Running : FullScreenState::Starting;
    if (!report.Check(game.Start(context.exePath, 30000, error, until),
                      name + (session.device ? " opens and runs its device"
                                             : " opens its window and makes no device"),
                      error)) {
        return false;
    }
    Aim(session, game);
    Size mode;
    const Size expected = session.device ? kGameMode : kDesktop;
    report.Check(WaitForMode(expected, mode),
                 name + (session.device ? " sets the display to " : " leaves the display at ") +
                     ToString(expected),
                 "it is " + ToString(mode));
    return true;
}

// The tool (C1 unchecked if asked), the catcher with the cursor on it, then
// the game over the whole screen (at 800 x 600 with its device), and the tool
// minimized by its watcher.
bool SetUp(Context& context, Session& session, bool uncheckC1) {
    if (&session.kind == &kUnknownKind) {
        context.report.Fail("a full-screen stand-in for the scenario", "there is none");
        return false;
    }
    session.form = SetUpWithGame(context, session.tool, uncheckC1,
                                 [&] { return StartGame(context, session, session.game); });
    return session.form != nullptr;
}

std::string Describe(const Session& session) {
    HWND game = session.target->window();
    RECT box{};
    GetWindowRect(game, &box);
    return "the game is " + WindowState(game) + " at " + std::to_string(box.left) + "," +
           std::to_string(box.top) + " " + std::to_string(box.right - box.left) + "x" +
           std::to_string(box.bottom - box.top) + ", its device " + session.target->StateName() +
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
// cursor where the pointer is, as a mouse that lay still has it. Under load
// the X server delivers the event later still, after the game has answered
// (ResyncCursor), and an event that comes then shows for only 100 ms
// (GetCursorPos answers Wine's cursor for 100 ms after it changed, the X
// pointer afterwards): so from the resync until the delayed click has
// landed, every wait of the driver's calls KeepCursor, at least every 20 ms.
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

// Asks the tool, at most every 100 ms, whether it answers a message, for a
// check that it keeps answering while something else hangs.
struct ToolProbe {
    HWND form;
    int answered = 0, silent = 0;
    ULONGLONG next = 0;

    void Poll() {
        if (GetTickCount64() < next) return;
        ++(ToolIdle(form) ? answered : silent);
        next = GetTickCount64() + 100;
    }
};

// A press from Shown: the game iconic and its device lost, the display at
// expected, the tool still minimized, and the delayed click some 500 ms later
// on the catcher, which ends the lock-out. whileHeld is called as F9 is held.
void CheckMinimize(Report& report, Session& session, const std::string& press, Size expected,
                   bool timed = true, const std::function<void()>& whileHeld = {}) {
    HWND game = session.target->window();
    const int catcherClicks = catcher.clicks;
    const std::uint32_t downAt = FullScreenNowMs();
    const double downMs = NowMs();
    const bool iconic = HoldF9(
        [&] {
            if (whileHeld) whileHeld();
            return IsIconic(game) != 0;
        },
        kActTimeoutMs, false, timed ? session.pollMs : 5);
    const ULONGLONG seen = GetTickCount64();
    if (!report.Check(iconic, press + " minimizes the game", Describe(session))) return;

    // What the player waits for: the game gone and the desktop at its mode.
    Size mode;
    const bool atMode =
        PollUntil([&] { return (mode = CurrentMode()) == expected; }, kActTimeoutMs, 1);
    const std::uint32_t settledAt = FullScreenNowMs();
    const double settledMs = NowMs();
    if (report.Check(atMode, press + " leaves the display at " + ToString(expected),
                     "it is " + ToString(mode)) &&
        timed) {
        NoteReaction(report, session, press, "minimize", downAt, downMs, settledAt - downAt,
                     [&](double tickStart) { return settledMs - tickStart; });
    }
    if (session.device) {
        report.Check(session.target->WaitForState(FullScreenState::Lost, kActTimeoutMs),
                     press + ": the game's device is lost", Describe(session));
    }
    report.Check(ResyncCursor(*session.target), press + ": the cursor back at 400,300 for Wine",
                 "the game does not answer, or the cursor did not get there");
    report.Check(IsIconic(session.form) != 0, press + ": the tool window stays minimized",
                 "it is " + WindowState(session.form));
    if (session.kind.checkHidden) session.kind.checkHidden(report, *session.target, press);

    const bool clicked = PollUntil(
        [&] {
            KeepCursor();
            return catcher.clicks > catcherClicks;
        },
        3000, 5);
    // A click before the minimize was seen counts as none came late enough.
    const ULONGLONG delay = clicked && catcher.lastClickAt > seen ? catcher.lastClickAt - seen : 0;
    report.Check(clicked && catcher.clicks == catcherClicks + 1 && delay >= 400,
                 press + ": one click where the cursor is, some 500 ms later",
                 clicked ? std::to_string(catcher.clicks - catcherClicks) + " came, " +
                               std::to_string(delay) + " ms after the game was minimized"
                         : "no click reached the driver's window under the cursor within 3 s");
    if (clicked) report.Note(press + ": the delayed click came " + std::to_string(delay) + " ms");
}

// What a show's checks compare with: the counts from before its key-down.
struct ShowPress {
    int clicksBefore = 0, catcherClicks = 0, resetsBefore = 0;
    std::uint32_t downAt = 0;
    double downMs = 0;  // NowMs at downAt
    // The game was minimized: its device was lost and must be reset. A game
    // that came up in front of its own (a new copy) has nothing to reset.
    bool fromIconic = true;
    std::string gameBefore;  // its state then
};

// A press from Hidden, up to the display switch inside the tool's tick, in
// whose WM_DISPLAYCHANGE the catcher releases F9; with the game not iconic
// (nothing may need switching), the game's click ends it too.
bool PressForShow(Report& report, Session& session, const std::string& press, ShowPress& started,
                  DWORD pollMs = 5) {
    FullScreenGame& game = *session.target;
    started = {game.Clicks(),
               catcher.clicks,
               game.Resets(),
               FullScreenNowMs(),
               NowMs(),
               IsIconic(game.window()) != 0,
               WindowState(game.window())};
    const bool switched =
        HoldF9([&] { return !started.fromIconic && game.Clicks() > started.clicksBefore; },
               kActTimeoutMs, true, pollMs);
    // The details ask the game only on a failure: its reset may hang now.
    if (!report.Check(switched, press + " switches the display",
                      switched ? std::string()
                               : "no WM_DISPLAYCHANGE within " + std::to_string(kActTimeoutMs) +
                                     " ms; " + Describe(session))) {
        return false;
    }
    // The tool's switch, the one that released F9: the game's own mode set as
    // it comes back (the mode-setter's, wined3d's) may follow at once.
    const DisplayChange& change = catcher.releaseChange;
    if (catcher.releasedF9) {
        report.Check(change.size == kGameMode && change.game == started.gameBefore,
                     press + " switches the display to 800x600 before it shows the game",
                     "the switch was to " + ToString(change.size) + " with the game " +
                         change.game + " (" + started.gameBefore + " before)");
    } else {
        report.Note(press + ": the game clicked with no WM_DISPLAYCHANGE (the display was " +
                    ToString(CurrentMode()) + " already)");
    }
    return true;
}

// A show after its switch: the display at 800 x 600, the game maximized over
// the whole screen and in the foreground, exactly one click on it where the
// cursor is, and its device reset (when it was lost) and drawing again.
void CheckShown(Report& report, Session& session, const std::string& press,
                const ShowPress& started, bool timed) {
    HWND game = session.target->window();
    const int clicksBefore = started.clicksBefore, catcherClicks = started.catcherClicks;
    const int resetsBefore = started.resetsBefore;
    // Reset and drawing: the game has presented a frame since a new reset.
    if (session.device && started.fromIconic) {
        std::uint32_t firstFrame = 0;
        const bool drawing = PollUntil(
            [&] {
                return session.target->Resets() > resetsBefore &&
                       session.target->FirstFrameAfterReset(firstFrame);
            },
            kActTimeoutMs, 1);
        if (report.Check(drawing, press + ": the game resets its device and presents frames again",
                         Describe(session) + ", " + std::to_string(session.target->Resets()) +
                             " resets (" + std::to_string(resetsBefore) + " before)") &&
            timed) {
            // The game's clock is FullScreenNowMs's: whole milliseconds.
            NoteReaction(report, session, press, "show", started.downAt, started.downMs,
                         firstFrame - started.downAt, [&](double tickStart) {
                             return static_cast<double>(static_cast<std::int32_t>(
                                 firstFrame - static_cast<std::uint32_t>(
                                                  static_cast<std::uint64_t>(tickStart))));
                         });
        }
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
    PollUntil([&] { return (clicks = session.target->Clicks()) > clicksBefore; }, kActTimeoutMs);
    if (clicks > clicksBefore) {
        // Nothing more may follow: neither a second click nor a delayed one.
        ToolIdle(session.form);
        PollUntil([&] { return (clicks = session.target->Clicks()) != clicksBefore + 1; }, 1000);
    }
    report.Check(clicks == clicksBefore + 1 && catcher.clicks == catcherClicks,
                 press + " sends the game one click",
                 "the game received " + std::to_string(clicks - clicksBefore) +
                     ", the window behind it " + std::to_string(catcher.clicks - catcherClicks));
    POINT where{-1, -1};
    const bool landed = session.target->LastClick(where);
    report.Check(landed && where.x == kCursor.x && where.y == kCursor.y,
                 press + ": the click lands where the cursor is",
                 landed ? "it landed at " + std::to_string(where.x) + "," + std::to_string(where.y)
                        : "the game received none");
    if (session.device) {
        report.Check(session.target->State() == FullScreenState::Running,
                     press + ": the game's device runs on", Describe(session));
    } else {
        report.Check(session.target->State() == FullScreenState::Starting,
                     press + ": the game still has no device", Describe(session));
    }
}

// A press from Hidden: PressForShow, then CheckShown.
void CheckShow(Report& report, Session& session, const std::string& press, bool timed = true) {
    ShowPress started;
    if (PressForShow(report, session, press, started, timed ? session.pollMs : 5))
        CheckShown(report, session, press, started, timed);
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

}  // namespace

void RunFullScreenToggle(Context& context) {
    RunToggle(context, KindNamed(context.game), false);
}

void RunFullScreenWithoutC1(Context& context) {
    RunToggle(context, KindNamed(context.game), true);
}

// F9 held down for many polls from Shown: the tool minimizes, waits out the
// lock-out, shows, minimizes again, and so on, while the game's device is
// lost and reset under it. The game counts the actions, as its window's
// size state changes inside the tool's ShowWindow and CloseWindow: they
// alternate, starting with a minimize. Each minimize's delayed click lands on
// the catcher, and each show's click on the game, unless the tool's next
// tick minimized the game before its thread had read the click: a show whose
// tick overran its 100 ms has the next tick due at once, and a sent minimize
// comes before queued input. Wine then drops the rest of the click
// (fullscreen_protocol.h), which the game saw under way. Afterwards the
// game and the display agree, the tool answers, and the next press acts.
void RunFullScreenHeld(Context& context) {
    Session session(KindNamed(context.game));
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    FullScreenGame& target = *session.target;
    HWND game = target.window();
    const int gameClicks = target.Clicks(), catcherClicks = catcher.clicks;
    const int showsBefore = target.Shows(), minimizesBefore = target.Minimizes();
    const int cutShortBefore = target.ClicksCutShort();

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
            if (iconic && !wasIconic) resynced = ResyncCursor(*session.target) && resynced;
            wasIconic = iconic;
            return false;
        },
        kHeldMs);
    const ULONGLONG upAt = GetTickCount64() - downAt;
    report.Check(ToolIdle(session.form), "F9 held: the tool answers a message afterwards",
                 "no answer to WM_NULL within 3 s");
    // The tick that read the key just before it went up may have minimized
    // the game after the last look; that tick has ended now.
    if (IsIconic(game) && !wasIconic) resynced = ResyncCursor(*session.target) && resynced;
    report.Check(resynced, "F9 held: the cursor back at 400,300 for Wine after each minimize",
                 "the game did not answer, or the cursor did not get there");
    report.Check(badMode == Size{}, "F9 held: the display stays at 1024x768 or 800x600",
                 "it was " + ToString(badMode));

    // The last action's click has landed once the clicks account for the
    // actions; the actions alternate as the game's state says: one minimize
    // more than shows while it is iconic.
    int minimizes = 0, shows = 0, delayedClicks = 0, showClicks = 0, cutShort = 0;
    const bool landed = PollUntil(
        [&] {
            KeepCursor();
            minimizes = target.Minimizes() - minimizesBefore;
            shows = target.Shows() - showsBefore;
            delayedClicks = catcher.clicks - catcherClicks;
            showClicks = target.Clicks() - gameClicks;
            cutShort = target.ClicksCutShort() - cutShortBefore;
            return delayedClicks == minimizes && showClicks + cutShort == shows;
        },
        3000);
    report.Check(minimizes >= 2 && shows >= 1 && minimizes == shows + (IsIconic(game) ? 1 : 0),
                 "F9 held for 1.5 s minimizes and shows the game in turn",
                 std::to_string(minimizes) + " minimizes, " + std::to_string(shows) + " shows; " +
                     Describe(session));
    report.Check(landed, "F9 held: each minimize's delayed click and each show's click land",
                 std::to_string(delayedClicks) + " delayed clicks for " +
                     std::to_string(minimizes) + " minimizes, " + std::to_string(showClicks) +
                     " clicks on the game and " + std::to_string(cutShort) +
                     " cut short by the next minimize, for " + std::to_string(shows) + " shows");

    Size mode;
    const bool agree = PollUntil(
        [&] {
            mode = CurrentMode();
            const FullScreenState state = session.target->State();
            if (IsIconic(game)) return mode == kDesktop && state == FullScreenState::Lost;
            return IsZoomed(game) && mode == kGameMode && state == FullScreenState::Running &&
                   session.target->FramesSinceReset() > 0;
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
                " shows, " + std::to_string(target.Resets()) + " resets; " +
                std::to_string(cutShort) + " show clicks cut short by the next tick's minimize");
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
void RunFullScreenResetFails(Context& context) {
    Session session(KindNamed(context.game));
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    CheckMinimize(report, session, "F9", kDesktop);
    report.Check(session.target->FailNextReset(), "the game is told to fail its next reset",
                 "PostMessage failed, error " + std::to_string(GetLastError()));
    const int failedBefore = session.target->FailedResets();
    CheckShow(report, session, "F9 again, the reset failing once", false);
    report.Check(session.target->FailedResets() == failedBefore + 1,
                 "the game's first reset failed and a later one succeeded",
                 std::to_string(session.target->FailedResets() - failedBefore) + " failed");
    report.Check(ToolIdle(session.form), "after the failed reset the tool answers a message",
                 "no answer to WM_NULL within 3 s");
    CheckMinimize(report, session, "then F9", kDesktop);
    CheckShow(report, session, "then F9 again");
    CheckModes(report);
}

// ---------------------------------------------------------------------------
// Bad cases beside the Direct3D 9 game. In each, the tool answers messages
// after every press, the next F9 after the game is back still acts, and the
// display is only ever at 1024x768 or 800x600 (CheckModes).

namespace {

void CheckAnswers(Report& report, const Session& session, const std::string& when) {
    report.Check(ToolIdle(session.form), when + ": the tool answers a message",
                 "no answer to WM_NULL within 3 s");
}

}  // namespace

// A window titled "CrossFire" that never creates its device: a game still
// loading, or one whose device creation failed and that waits. The tool
// cannot tell it from a running game: F9 minimizes it and puts the desktop's
// mode back (it is there already), F9 again switches to 800x600 and shows it
// maximized, and so on. Nothing resets and no runtime touches the display.
void RunFullScreenNoDevice(Context& context) {
    Session session(KindNamed(context.game), L"--no-device", false);
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    CheckMinimize(report, session, "F9", kDesktop, false);
    CheckAnswers(report, session, "after F9");
    CheckShow(report, session, "F9 again", false);
    CheckAnswers(report, session, "after F9 again");
    CheckMinimize(report, session, "F9 a third time", kDesktop, false);
    CheckShow(report, session, "F9 a fourth time", false);
    CheckModes(report);
}

namespace {

constexpr DWORD kHangMs = 3000;  // how long the game's reset hangs

// From a show's switch until the game draws again after its reset, which
// hangs (the game's window has kResetHangingProp meanwhile): the tool, which
// has shown the game and clicked before the reset began, answers throughout.
void CheckThroughHang(Report& report, Session& session, const std::string& press,
                      const ShowPress& started) {
    FullScreenGame& game = *session.target;
    ToolProbe probe{session.form};
    ULONGLONG hangFrom = 0, hangTo = 0;
    std::uint32_t firstFrame = 0;
    Size badMode;
    PollUntil(
        [&] {
            const Size mode = CurrentMode();
            if (!AllowedMode(mode)) badMode = mode;
            if (game.ResetHanging()) {
                if (!hangFrom) hangFrom = GetTickCount64();
                probe.Poll();
                return false;
            }
            if (!hangFrom) return false;
            if (!hangTo) hangTo = GetTickCount64();
            // Asked only once the hang is over: a message would wait for it.
            return game.Resets() > started.resetsBefore && game.FirstFrameAfterReset(firstFrame);
        },
        kHangMs + kActTimeoutMs);
    if (!report.Check(hangFrom && hangTo, press + ": the game's reset hangs, then returns",
                      hangFrom ? "it still hangs" : "no hang seen; " + Describe(session))) {
        return;
    }
    report.Check(probe.silent == 0 && probe.answered > 0,
                 press + ": the tool answers messages while the game's reset hangs",
                 std::to_string(probe.silent) + " of " +
                     std::to_string(probe.silent + probe.answered) + " unanswered");
    report.Check(badMode == Size{}, press + ": the display stays at 1024x768 or 800x600",
                 "it was " + ToString(badMode));
    report.Note(press + ": the reset hung for " + std::to_string(hangTo - hangFrom) +
                " ms, the tool answered " + std::to_string(probe.answered) + " times meanwhile");
}

// The game's reset hangs for 3 s without reading its messages, once when F9
// shows it, and once more with the player pressing F9 again during the hang.
//
// Under Wine 8 the tool's show is over before the hang begins: ShowWindow is
// a message to the game's thread, which handles it (and wined3d's activation
// with it) before its loop goes on to the reset. The press during the hang
// then waits inside CloseWindow, a message to the hung thread, until the
// reset returns; the tool still answers messages sent to it meanwhile (a
// thread waiting for its own sent message handles those that come in), and
// when the game wakes it takes the minimize and the tick ends as usual.
}  // namespace

void RunFullScreenResetHangs(Context& context) {
    Session session(KindNamed(context.game));
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    FullScreenGame& game = session.game;
    HWND window = game.window();
    CheckMinimize(report, session, "F9", kDesktop, false);

    report.Check(game.HangNextReset(kHangMs), "the game is told to hang in its next reset",
                 "PostMessage failed, error " + std::to_string(GetLastError()));
    ShowPress started;
    const std::string hanging = "F9 again, the reset hanging";
    if (PressForShow(report, session, hanging, started)) {
        CheckThroughHang(report, session, hanging, started);
        CheckShown(report, session, hanging, started, false);
    }
    CheckAnswers(report, session, "after the hang");
    CheckMinimize(report, session, "then F9", kDesktop, false);

    report.Check(game.HangNextReset(kHangMs), "the game is told to hang in its next reset again",
                 "PostMessage failed, error " + std::to_string(GetLastError()));
    const std::string pressed = "then F9 again, the reset hanging";
    if (PressForShow(report, session, pressed, started)) {
        const bool hangs = PollUntil([&] { return game.ResetHanging(); }, kActTimeoutMs, 5);
        // Describe asks the game, whose answer would wait for the hang.
        if (report.Check(hangs, pressed + ": the game's reset hangs",
                         hangs ? std::string() : Describe(session))) {
            const std::string during = "F9 while the reset hangs";
            ToolProbe probe{session.form};
            bool iconicWhileHanging = false;
            Size modeWhileHanging = kGameMode;
            ULONGLONG returnedAt = 0;
            const ULONGLONG downAt = GetTickCount64();
            CheckMinimize(report, session, during, kDesktop, false, [&] {
                probe.Poll();
                // Iconic read first: a minimize after the reset returned is no fault.
                const bool iconic = IsIconic(window) != 0;
                const bool stillHanging = game.ResetHanging();
                if (iconic && stillHanging) iconicWhileHanging = true;
                const Size mode = CurrentMode();
                if (stillHanging && mode != kGameMode) modeWhileHanging = mode;
                if (!stillHanging && !returnedAt) returnedAt = GetTickCount64();
            });
            report.Check(probe.silent == 0 && probe.answered > 0,
                         during + ": the tool answers messages while F9 is held",
                         std::to_string(probe.silent) + " of " +
                             std::to_string(probe.silent + probe.answered) + " unanswered");
            report.Check(!iconicWhileHanging,
                         during + ": the game is minimized once its reset has returned",
                         "it was minimized while its thread slept");
            // The tool's tick waits in CloseWindow: its switch to the desktop's
            // mode comes after it.
            report.Check(modeWhileHanging == kGameMode,
                         during + ": the display stays at 800x600 until the reset returns",
                         "it was " + ToString(modeWhileHanging) + " while the game slept");
            report.Note(during + ": the reset returned " +
                        (returnedAt ? std::to_string(returnedAt - downAt) : std::string("never")) +
                        " ms after the key-down; the tool answered " +
                        std::to_string(probe.answered) + " times meanwhile");
        }
    }
    CheckAnswers(report, session, "after the second hang");
    CheckShow(report, session, "F9 after the hangs", false);
    CheckMinimize(report, session, "and F9", kDesktop, false);
    CheckModes(report);
}

// The game closes while the delayed click that follows its minimize is
// pending. The click still comes, once, where the cursor is (on the catcher
// now); F9 with no game does nothing; and a new copy of the game, started
// later, is shown by the next F9, since the toggle stayed Hidden: its display
// switch finds 800x600 set by the new game's device already, and its
// ShowWindow maximizes a window that is in front.
void RunFullScreenClosesBeforeClick(Context& context) {
    Session session(KindNamed(context.game));
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    FullScreenGame& game = session.game;
    HWND window = game.window();
    const int catcherClicks = catcher.clicks;
    const bool iconic = HoldF9([&] { return IsIconic(window) != 0; }, kActTimeoutMs);
    const ULONGLONG minimizedAt = GetTickCount64();
    if (!report.Check(iconic, "F9 minimizes the game", Describe(session))) return;
    report.Check(ResyncCursor(game), "F9: the cursor back at 400,300 for Wine",
                 "the game does not answer, or the cursor did not get there");

    // Closed as from its taskbar entry, at once: the click is due 500 ms after the minimize.
    const bool closed =
        game.PostClose() && PollUntil(
                                [&] {
                                    KeepCursor();
                                    return !IsWindow(window) || catcher.clicks > catcherClicks;
                                },
                                3000, 1);
    const ULONGLONG closedAt = GetTickCount64();
    report.Check(closed && !IsWindow(window) && catcher.clicks == catcherClicks,
                 "the game's window closes before the delayed click",
                 IsWindow(window) ? "it is still open" : "the click came first");
    report.Note("the game's window was gone " + std::to_string(closedAt - minimizedAt) +
                " ms after the minimize");
    const bool clicked = PollUntil(
        [&] {
            KeepCursor();
            return catcher.clicks > catcherClicks;
        },
        3000, 5);
    const ULONGLONG delay =
        clicked && catcher.lastClickAt > minimizedAt ? catcher.lastClickAt - minimizedAt : 0;
    if (clicked) PollUntil([&] { return catcher.clicks > catcherClicks + 1; }, 300);
    report.Check(clicked && catcher.clicks == catcherClicks + 1 && delay >= 400,
                 "the delayed click still comes, once, some 500 ms after the minimize",
                 clicked ? std::to_string(catcher.clicks - catcherClicks) + " came, " +
                               std::to_string(delay) + " ms after the game was minimized"
                         : "no click reached the driver's window under the cursor within 3 s");
    CheckAnswers(report, session, "after the delayed click");
    report.Check(PollUntil([&] { return game.HasExited(); }, 10000), "the game's process ends",
                 "it still runs 10 s after its window closed");
    Size mode;
    report.Check(WaitForMode(kDesktop, mode), "with the game gone the display is at 1024x768",
                 "it is " + ToString(mode));

    // Three polls with F9 down and no game: no display change, no click.
    const int changes = catcher.displayChanges, clicksNow = catcher.clicks;
    HoldF9([] { return false; }, 300);
    const bool quiet = !PollUntil(
        [&] { return catcher.displayChanges != changes || catcher.clicks != clicksNow; }, 1000);
    report.Check(quiet && IsIconic(session.form), "F9 with the game gone does nothing",
                 std::to_string(catcher.displayChanges - changes) + " display changes, " +
                     std::to_string(catcher.clicks - clicksNow) + " clicks, the tool " +
                     WindowState(session.form));
    CheckAnswers(report, session, "after F9 with the game gone");

    if (!StartGame(context, session, game)) return;
    CheckShow(report, session, "the new game up, F9", false);
    CheckAnswers(report, session, "after the new game's first F9");
    CheckMinimize(report, session, "then F9", kDesktop, false);
    CheckShow(report, session, "then F9 again", false);
    CheckModes(report);
}

// Two copies of the game at once, each titled "CrossFire" with its device in
// exclusive full screen. The tool acts on the window that its lookup finds,
// the first of the two in the z-order, and the driver's FindWindowW finds the
// same one; each press is checked on it, and the other must stay minimized
// with its device lost. Then the one the presses acted on closes, and F9 acts
// on the other.
void RunFullScreenTwoGames(Context& context) {
    Session session(KindNamed(context.game));
    if (!SetUp(context, session, false)) return;
    Report& report = context.report;
    FullScreenGame& first = session.game;
    FullScreenGame second(session.kind.name);
    if (!StartGame(context, session, second)) return;
    // wined3d in the first game's process minimizes its window and loses its
    // device when the second takes the foreground, as on Windows; that may
    // come after the second is up. While wined3d changes the window itself it
    // hands the window's messages to DefWindowProc, so a query then answers 0
    // (Starting): it is asked until the answer is Lost.
    report.Check(
        PollUntil(
            [&] { return IsIconic(first.window()) && first.State() == FullScreenState::Lost; },
            kActTimeoutMs),
        "the first game is minimized with its device lost when the second comes up",
        "the first game is " + WindowState(first.window()) + ", its device " + first.StateName());
    report.Note("with two games up the display is " + ToString(CurrentMode()));

    FullScreenGame* both[] = {&first, &second};
    // Aims the checks at the game the lookup finds now; false when it finds neither.
    auto aim = [&](const std::string& press) {
        HWND found = FindWindowW(nullptr, kGameTitle);
        for (FullScreenGame* game : both) {
            if (game->window() == found && !game->HasExited()) {
                Aim(session, *game);
                report.Note(press + " acts on the " +
                            std::string(game == &first ? "first" : "second") + " game");
                return true;
            }
        }
        return report.Check(false, press + ": the lookup finds one of the games",
                            "it finds " + DescribeWindow(found));
    };
    auto otherStaysDown = [&](const std::string& press) {
        for (FullScreenGame* game : both) {
            if (game == session.target || game->HasExited()) continue;
            report.Check(
                IsIconic(game->window()) && game->State() == FullScreenState::Lost,
                press + ": the other game stays minimized with its device lost",
                "it is " + WindowState(game->window()) + ", its device " + game->StateName());
        }
    };
    const auto press = [&](const std::string& name, bool show) {
        if (!aim(name)) return false;
        if (show) {
            CheckShow(report, session, name, false);
        } else {
            CheckMinimize(report, session, name, kDesktop, false);
        }
        otherStaysDown(name);
        CheckAnswers(report, session, "after " + name);
        return true;
    };
    if (!press("F9", false) || !press("F9 again", true) || !press("F9 a third time", false)) return;

    FullScreenGame& closing = *session.target;
    FullScreenGame& remaining = &closing == &first ? second : first;
    report.Check(closing.PostClose() && PollUntil([&] { return closing.HasExited(); }, 10000),
                 "the game that F9 acted on closes", "it still runs 10 s after WM_CLOSE");
    if (!press("after the close, F9", true)) return;
    report.Check(session.target == &remaining, "after the close, F9 acts on the other game",
                 "it acted on the closed one");
    press("after the close, F9 again", false);
    CheckModes(report);
}

int PressFullScreenPairs(Context& context, std::wstring_view kind, int pairs,
                         const std::function<void()>& beforePress,
                         const FullScreenPairsExtras& extras) {
    const Kind& chosen = KindNamed(kind);
    Report& report = context.report;
    if (!report.Check(&chosen != &kUnknownKind, "a full-screen stand-in named " + Narrow(kind),
                      "there is none")) {
        return 0;
    }
    Session session(chosen);
    if (!SetUp(context, session, false)) return 0;
    if (extras.ticks) {
        if (!extras.ticks->Install(report, context.exePath, session.form)) return 0;
        session.ticks = extras.ticks;
        session.pollMs = 1;
    }
    if (extras.ready) extras.ready(session.form);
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
    const bool hide = extras.hidden && passed == pairs;
    if (hide) {
        beforePress();
        CheckMinimize(report, session, "press " + std::to_string(2 * pairs + 1), kDesktop);
    }
    CheckModes(report);
    if (hide) extras.hidden(session.form);
    return passed;
}

}  // namespace palvex_driver
