// The F9 toggle on the real Form1 in virtual time: its three states, the orders
// within each branch that matter, the delayed click and its lock-out, and each
// failing step skipped alone.
#include "game/hotkey_toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"
#include "tests/fake/tool_calls.h"

namespace palvex {
namespace {

using fake::EachOnceInOrder;
using fake::FakePlatform;
using fake::Op;
using fake::StartedTool;
namespace Logged = fake::Logged;

// The state is read from two values: the tool's gameInFront and whether Timer2 is enabled. Shown
// is kTrue with the timer off, Hidden is kFalse with it off, and Click pending is kFalse with it
// on. Other takes what is left, such as kTrue with Timer2 running, so that a wrong mix fails a
// comparison and does not pass for a real state.
enum class Toggle { Shown, ClickPending, Hidden, Other };

// Used for failure messages and case labels. The switch has no default, so a compiler that checks
// enumerators can point out a new one that has no name yet.
const char* NameOf(Toggle t) {
    switch (t) {
        case Toggle::Shown:
            return "Shown";
        case Toggle::ClickPending:
            return "Click pending";
        case Toggle::Hidden:
            return "Hidden";
        case Toggle::Other:
            break;
    }
    return "other";
}

// Whole log lines, built by the same helpers throughout the tests, to be compared as strings with
// what the fake platform recorded. The three calls of a tick that changes nothing come in this
// order: lock check, lookup, key query.
const std::string kLookup = fake::calls::LookUpTheGame();
const std::string kKeyQuery = Logged::GetAsyncKeyState(kVirtualKeyF9);
const std::string kLockCheck = Logged::TimerEnabled(TimerId::Timer2);
const std::string kClick = fake::calls::LeftClick();
// One enumeration pass over the two modes StartWithTheGameShown lists: indexes
// 0 and 1, then 2, which lists nothing and ends it.
const std::vector<std::string> kOnePass = {Logged::EnumDisplaySettingsA(nullptr, 0),
                                           Logged::EnumDisplaySettingsA(nullptr, 1),
                                           Logged::EnumDisplaySettingsA(nullptr, 2)};

// Starts the tool with a game window up and the display at the game's 800 x 600
// (the desktop measured 1024 x 768 at start), and returns the game's window. The
// centring and the watcher run on their own timers and have tests of their own.
WindowHandle StartWithTheGameShown(StartedTool& tool) {
    // kOnePass depends on this list having exactly two entries. A third mode here would need
    // another index there before the pass ends.
    tool.platform.displayModes = {fake::DisplayModeOf(1024, 768), fake::DisplayModeOf(800, 600)};
    // The start has to come before the display is set to 800 x 600 below. With the order reversed
    // the tool would measure 800 x 600 as the desktop, and no test could see it go back to 1024 x
    // 768.
    tool.Start({TimerId::Timer3, TimerId::Timer4, TimerId::Timer5});
    const WindowHandle game = tool.platform.AddWindow("CrossFire");
    tool.platform.displayWidth = 800;
    tool.platform.displayHeight = 600;
    return game;
}

// Looks straight into the fake's timer table, so the question leaves no line in the log that the
// tests count and compare. The entry must exist already, since at() throws on a missing key; the
// helpers here call it after the tool has started.
bool Timer2(const FakePlatform& platform) {
    return platform.timers.at(TimerId::Timer2).enabled;
}

// gameInFront is compared with both constants by value. A third value such as 1 is neither, and
// gives Other whatever the timer says.
Toggle StateOf(StartedTool& tool) {
    const Boolean gameInFront = tool.State().gameInFront;
    if (gameInFront == kTrue && !Timer2(tool.platform)) return Toggle::Shown;
    if (gameInFront == kFalse) return Timer2(tool.platform) ? Toggle::ClickPending : Toggle::Hidden;
    return Toggle::Other;
}

// Puts the toggle in a state as if it had got there itself, the game window
// looking the way that state leaves it.
void Enter(StartedTool& tool, WindowHandle game, Toggle t) {
    // Expects a tool fresh from StartWithTheGameShown. Shown needs just the flag, because the
    // window, form and display already look that way; the other two states also need what a
    // minimize with C1 checked would have changed.
    FakePlatform& p = tool.platform;
    tool.State().gameInFront = t == Toggle::Shown ? kTrue : kFalse;
    // Armed as if the minimize had happened this moment: a 500 ms interval, on, and next due 500
    // ms from now. A test that advances 100 ms therefore stays inside the lock-out, and one that
    // advances 500 ms reaches the click.
    if (t == Toggle::ClickPending) p.timers.at(TimerId::Timer2) = {500, true, p.Now() + 500};
    // The form is minimized but not given the focus, and no click is counted. Expected outcomes
    // that start from here must allow for both.
    if (t != Toggle::Shown) {
        p.Window(game).state = WindowState::Minimized;
        p.formState = WindowState::Minimized;
        p.displayWidth = 1024;
        p.displayHeight = 768;
    }
    // Start-up and preparation have left calls in the log. Clearing it makes the counts and exact
    // lists cover the tested ticks alone.
    p.log.clear();
}

// The key stays as set until the next change, so one call with true is seen down by each later
// tick that reads it. A test that wants a single press has to release the key itself.
void HoldF9(StartedTool& tool, bool down) {
    tool.platform.SetKeyDown(kVirtualKeyF9, down);
}

// The log without the calls of other handlers (the size lock runs on the
// resize that minimizing raises).
std::vector<std::string> ToggleCalls(const FakePlatform& platform) {
    // A platform call the toggle starts to make stays out of the exact comparisons until its Op is
    // added to this list. CloseWindow belongs here as the minimizing call: in the Windows API it
    // minimizes a window and does not destroy it.
    return fake::CallsTo(
        platform, {Op::FindWindowA, Op::CloseWindow, Op::ShowWindow, Op::IsHungAppWindow,
                   Op::ShowWindowAsync, Op::mouse_event, Op::GetAsyncKeyState,
                   Op::EnumDisplaySettingsA, Op::ChangeDisplaySettingsA, Op::TimerEnabled,
                   Op::SetTimerEnabled, Op::SetFormWindowState, Op::FocusForm, Op::CheckBoxValue});
}

// Everything the toggle changes, in one comparable value.
struct Outcome {
    // The defaults are the situation StartWithTheGameShown leaves, before a first lookup has
    // stored a handle. Outcome{} can therefore stand for a tick that did nothing, as the failing
    // lookup below uses it.
    Boolean gameInFront = kTrue;
    bool timer2 = false;
    WindowHandle gameWindow = 0;
    WindowState game = WindowState::Normal;
    WindowState form = WindowState::Normal;
    bool formFocused = false;
    std::int32_t displayWidth = 800, displayHeight = 600;
    int clicks = 0;

    // The defaulted comparison takes in each member, so a field added here is checked at once by
    // the tests that compare outcomes, and the helpers that build one must fill it.
    bool operator==(const Outcome&) const = default;
    // GoogleTest prints a value through this operator when a comparison fails. Without it the
    // message would show raw bytes in place of the fields.
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "gameInFront " << o.gameInFront << ", Timer2 " << o.timer2 << ", gameWindow "
                   << o.gameWindow << ", game " << fake::NameOf(o.game) << ", form "
                   << fake::NameOf(o.form) << (o.formFocused ? " focused" : "") << ", display "
                   << o.displayWidth << "x" << o.displayHeight << ", clicks " << o.clicks;
    }
};

// Filled by position, so the order must follow the declaration of Outcome. The game's and the
// form's state are neighbours of one type, and swapping them would still compile. The click count
// is the total since the fake was made, not since the log was cleared.
Outcome OutcomeOf(StartedTool& tool, WindowHandle game) {
    FakePlatform& p = tool.platform;
    return {tool.State().gameInFront, Timer2(p),       tool.State().gameWindow,
            p.Window(game).state,     p.formState,     p.formFocused,
            p.displayWidth,           p.displayHeight, p.mouseClicks};
}

// What a minimize from Shown and a show from Hidden leave behind.
Outcome Minimized(WindowHandle game) {
    // Taken right after the tick that saw the press: Timer2 is armed and its click still to come,
    // hence true and 0. The 1024 x 768 holds with C1 checked; other settings of C1 have to change
    // the size in their own expectation.
    return {kFalse, true, game, WindowState::Minimized, WindowState::Minimized, true, 1024, 768, 0};
}

// Meant for a show that starts from Enter with Hidden. The form stays minimized and without focus
// because showing the game does not touch it, and the one click is the immediate one after the
// show, with Timer2 left off.
Outcome ShownAgain(WindowHandle game) {
    return {kTrue, false, game, WindowState::Maximized, WindowState::Minimized, false, 800, 600, 1};
}

// Each row runs one 100 ms tick on a fresh tool. The key is read even when there is no game
// window, and during the lock-out neither the window nor the key is looked at.
TEST(HotkeyToggle, MovesBetweenItsThreeStatesOnlyOnAPressWithAGameWindow) {
    struct Case {
        Toggle from;
        bool keyDown;
        bool gamePresent;
        Toggle to;
        bool looksUp;
    };
    // A press while the click is pending is dropped, not kept for later. Without a game window a
    // press leaves the state alone in both directions, so the belief about the game does not drift
    // while there is nothing to act on.
    const Case cases[] = {
        {Toggle::Shown, true, true, Toggle::ClickPending, true},
        {Toggle::Shown, false, true, Toggle::Shown, true},
        {Toggle::Shown, true, false, Toggle::Shown, true},
        {Toggle::ClickPending, true, true, Toggle::ClickPending, false},
        {Toggle::ClickPending, true, false, Toggle::ClickPending, false},
        {Toggle::Hidden, true, true, Toggle::Shown, true},
        {Toggle::Hidden, false, true, Toggle::Hidden, true},
        {Toggle::Hidden, true, false, Toggle::Hidden, true},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle game = StartWithTheGameShown(tool);
        Enter(tool, game, c.from);
        if (!c.gamePresent) tool.platform.RemoveWindow(game);
        // A planted handle shows whether the lookup ran and stored its result. A lookup that finds
        // the game replaces it with the game's handle, one that finds nothing replaces it with 0,
        // and under the lock-out 0xBEEF is still there.
        const WindowHandle stale = 0xBEEF;
        tool.State().gameWindow = stale;
        HoldF9(tool, c.keyDown);
        tool.platform.Advance(100);

        const std::string what = std::string(NameOf(c.from)) + (c.keyDown ? ", F9 down" : "") +
                                 (c.gamePresent ? ", game up" : ", no game");
        EXPECT_EQ(StateOf(tool), c.to) << what << ": now " << NameOf(StateOf(tool));
        const WindowHandle found = c.gamePresent ? game : 0;
        EXPECT_EQ(tool.State().gameWindow, c.looksUp ? found : stale) << what;
        if (c.looksUp) {
            EXPECT_EQ(tool.platform.CountOf(Op::FindWindowA), 1) << what;
            EXPECT_EQ(tool.platform.CountOf(Op::GetAsyncKeyState), 1) << what;
        } else {
            // The lock check is the whole tick here. Any further call would mean that the lock-out
            // let something through.
            EXPECT_EQ(ToggleCalls(tool.platform), std::vector<std::string>{kLockCheck}) << what;
        }
        // A row that looks up but does not move must make just these three calls, so an unpressed
        // key or an absent game costs no window, display or form call.
        if (c.from == c.to && c.looksUp) {
            EXPECT_EQ(ToggleCalls(tool.platform),
                      (std::vector<std::string>{kLockCheck, kLookup, kKeyQuery}))
                << what;
        }
    }
}

// The toggle reads the key's level, not its edge, so a held key keeps cycling. One round takes 700
// ms: minimize at 100, delayed click at 600, show at 700, and minimize again at 800.
TEST(HotkeyToggle, F9HeldDownMinimizesWaitsForTheClickThenShowsAndMinimizesAgain) {
    struct Snapshot {
        std::int64_t ms;
        WindowState game;
        bool timer2;
        int clicks;
        std::int32_t displayWidth;
        int lookups;
        bool operator==(const Snapshot&) const = default;
    };
    StartedTool tool;
    const WindowHandle game = StartWithTheGameShown(tool);
    HoldF9(tool, true);
    std::vector<Snapshot> seen;
    for (int tick = 0; tick < 15; ++tick) {
        FakePlatform& p = tool.platform;
        p.Advance(100);
        // The counts are running totals. That makes the lock-out visible: lookups stay at 1 from
        // 100 to 600 ms, because those ticks stop at the lock check.
        seen.push_back({p.Now(), p.Window(game).state, Timer2(p), p.mouseClicks, p.displayWidth,
                        p.CountOf(Op::FindWindowA)});
    }
    using W = WindowState;
    // At 600 ms both timers are due. The poll runs first and still finds Timer2 on, so it does
    // nothing; then the click comes and the timer goes off. The show therefore waits for the tick
    // at 700, where its own click brings the total to 2.
    const std::vector<Snapshot> expected = {
        {100, W::Minimized, true, 0, 1024, 1},   {200, W::Minimized, true, 0, 1024, 1},
        {300, W::Minimized, true, 0, 1024, 1},   {400, W::Minimized, true, 0, 1024, 1},
        {500, W::Minimized, true, 0, 1024, 1},   {600, W::Minimized, false, 1, 1024, 1},
        {700, W::Maximized, false, 2, 800, 2},   {800, W::Minimized, true, 2, 1024, 3},
        {900, W::Minimized, true, 2, 1024, 3},   {1000, W::Minimized, true, 2, 1024, 3},
        {1100, W::Minimized, true, 2, 1024, 3},  {1200, W::Minimized, true, 2, 1024, 3},
        {1300, W::Minimized, false, 3, 1024, 3}, {1400, W::Maximized, false, 4, 800, 4},
        {1500, W::Minimized, true, 4, 1024, 5},
    };
    // An ASSERT, because the loop below indexes expected with positions from seen and must not run
    // past its end.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Snapshot& s = seen[i];
        EXPECT_TRUE(s == expected[i])
            << "at " << s.ms << " ms: game " << fake::NameOf(s.game) << ", Timer2 " << s.timer2
            << ", clicks " << s.clicks << ", display width " << s.displayWidth << ", lookups "
            << s.lookups;
    }
    // The clicks after each show land on the game; the delayed ones on whatever is in front.
    EXPECT_EQ(tool.platform.Window(game).clicksReceived, 2);
}

TEST(HotkeyToggle, PressBetweenTwoTicksIsNotSeen) {
    StartedTool tool;
    StartWithTheGameShown(tool);
    // The key goes down and up again between the ticks at 100 and 200 ms, so neither of them finds
    // it down.
    tool.platform.At(130, [&] { HoldF9(tool, true); });
    // Released, with only the pressed-since-last-query bit left.
    tool.platform.At(170, [&] { tool.platform.keyStates[kVirtualKeyF9] = 0x0001; });
    // The low bit stays set for the rest of the run, so the ticks from 200 ms on all read 0x0001
    // and must all take it as up. Ten ticks in 1000 ms, none locked out, give the ten key queries.
    tool.platform.Advance(1000);

    EXPECT_EQ(StateOf(tool), Toggle::Shown);
    EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), 0);
    EXPECT_EQ(tool.platform.CountOf(Op::GetAsyncKeyState), 10);
}

TEST(HotkeyToggle, RestoresTheDesktopOnlyWhenC1IsChecked) {
    struct Case {
        CheckState c1;
        std::int32_t displayWidth;
    };
    // The grayed state counts as not checked, so a test for any nonzero value would not do here.
    // The display then stays at the game's 800 x 600.
    const Case cases[] = {
        {CheckState::Unchecked, 800}, {CheckState::Checked, 1024}, {CheckState::Grayed, 800}};
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle game = StartWithTheGameShown(tool);
        tool.platform.checkBoxValues[ControlId::C1] = c.c1;
        HoldF9(tool, true);
        tool.platform.Advance(100);

        const int c1 = static_cast<int>(c.c1);
        Outcome expected = Minimized(game);
        // Apart from the size, the expectation is the usual one: leaving the desktop mode alone
        // must not keep the game, the focus, the form or Timer2 from their steps.
        expected.displayWidth = c.displayWidth;
        expected.displayHeight = c.displayWidth == 1024 ? 768 : 600;
        EXPECT_EQ(OutcomeOf(tool, game), expected) << "C1 = " << c1;
        EXPECT_EQ(tool.platform.displayChanges.size(), c.c1 == CheckState::Checked ? 1u : 0u)
            << "C1 = " << c1;
    }
}

// The game is minimized before the display goes back to the desktop's size, and
// the tool takes the focus before it minimizes itself; one lookup, one pass over
// the two listed modes and one change.
TEST(HotkeyToggle, MinimizeClosesTheGameBeforeTheDesktopRestoreAndFocusesBeforeMinimizing) {
    StartedTool tool;
    const WindowHandle game = StartWithTheGameShown(tool);
    HoldF9(tool, true);
    tool.platform.Advance(100);

    const std::vector<std::string> calls = ToggleCalls(tool.platform);
    // The two orders are checked separately, so this test leaves open how the display change falls
    // among the form's steps. EachOnceInOrder also makes a repeated call fail.
    EXPECT_TRUE(EachOnceInOrder(
        calls, {kLookup, Logged::CloseWindow(game), Logged::ChangeDisplaySettingsA(1024, 768, 0)}));
    EXPECT_TRUE(EachOnceInOrder(calls, {Logged::FocusForm(), fake::calls::MinimizeTheTool()}));
    EXPECT_EQ(tool.platform.CallsTo(Op::EnumDisplaySettingsA), kOnePass);
    EXPECT_EQ(tool.platform.CountOf(Op::ChangeDisplaySettingsA), 1);
    EXPECT_EQ(tool.platform.CountOf(Op::ShowWindow), 0);
    EXPECT_EQ(tool.platform.CountOf(Op::mouse_event), 0) << "the click waits for Timer2";
}

// The display switches to the game's mode before the game is shown, so that it
// comes back in the mode it runs in, and the click comes only after it is shown;
// one lookup, one pass over the two listed modes and one change.
TEST(HotkeyToggle, ShowSwitchesTheDisplayBeforeShowingTheGameAndClicksAfter) {
    StartedTool tool;
    const WindowHandle game = StartWithTheGameShown(tool);
    // Enter puts the display at 1024 x 768, so the switch to 800 x 600 is a real change, and it
    // clears the log, so the counts below belong to this one tick.
    Enter(tool, game, Toggle::Hidden);
    HoldF9(tool, true);
    tool.platform.Advance(100);

    const std::vector<std::string> calls = ToggleCalls(tool.platform);
    EXPECT_TRUE(EachOnceInOrder(calls, {kLookup, Logged::ChangeDisplaySettingsA(800, 600, 0),
                                        Logged::ShowWindow(game, ShowCommand::Maximized), kClick}));
    EXPECT_EQ(tool.platform.CallsTo(Op::EnumDisplaySettingsA), kOnePass);
    EXPECT_EQ(tool.platform.CountOf(Op::ChangeDisplaySettingsA), 1);
    EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), 0);
    EXPECT_EQ(tool.platform.CountOf(Op::SetFormWindowState), 0);
}

TEST(HotkeyToggle, DelayedClickComesOnceAndEndsTheLockOut) {
    StartedTool tool;
    StartWithTheGameShown(tool);
    HoldF9(tool, true);
    tool.platform.Advance(100);
    // Released so that the tick at 700 ms does not show the game, which would add a second click.
    HoldF9(tool, false);
    tool.platform.log.clear();
    tool.platform.Advance(500);

    // The press was at 100 ms, so these 500 ms hold the ticks from 200 to 600, one lock check
    // each. The fifth check comes before the click at 600, and the timer is switched off after the
    // click, not before it.
    EXPECT_EQ(ToggleCalls(tool.platform),
              (std::vector<std::string>{kLockCheck, kLockCheck, kLockCheck, kLockCheck, kLockCheck,
                                        kClick, Logged::SetTimerEnabled(TimerId::Timer2, false)}));
    EXPECT_EQ(StateOf(tool), Toggle::Hidden);
    // Timer2 repeats every 500 ms unless it is switched off. Left on, it would click again at 1100
    // and 1600 ms, and this longer wait would show it.
    tool.platform.Advance(1000);
    EXPECT_EQ(tool.platform.mouseClicks, 1);
}

// The toggle keeps its own belief: a game the player brought back, or one that
// ended and started again, is still shown by the next press.
TEST(HotkeyToggle, NextPressAfterAMinimizeShowsWhateverHappenedMeanwhile) {
    struct Case {
        const char* name;
        // Returns the window the next press has to show, which after a restart of the game is a
        // new one with a handle of its own.
        std::function<WindowHandle(FakePlatform&, WindowHandle game)> meanwhile;
    };
    const Case cases[] = {
        {"player switched to the game",
         [](FakePlatform& p, WindowHandle game) {
             p.ActivateWindow(game);
             return game;
         }},
        {"game restarted",
         [](FakePlatform& p, WindowHandle game) {
             // The ticks of these 3000 ms look up and find nothing. The toggle still believes the
             // game is hidden, so the new window is shown, not minimized.
             p.RemoveWindow(game);
             p.Advance(3000);
             return p.AddWindow("CrossFire");
         }},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle first = StartWithTheGameShown(tool);
        HoldF9(tool, true);
        tool.platform.Advance(100);
        HoldF9(tool, false);
        // The delayed click comes at 600 ms and this wait ends at 700. It is over before the
        // window changes, so the one click the game receives below is the click that follows the
        // show.
        tool.platform.Advance(600);
        const WindowHandle game = c.meanwhile(tool.platform, first);
        tool.platform.log.clear();
        HoldF9(tool, true);
        tool.platform.Advance(100);

        EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), 0) << c.name;
        EXPECT_EQ(tool.platform.CallsTo(Op::ShowWindow),
                  std::vector<std::string>{Logged::ShowWindow(game, ShowCommand::Maximized)})
            << c.name;
        EXPECT_EQ(tool.platform.displayWidth, 800) << c.name;
        EXPECT_EQ(tool.platform.Window(game).clicksReceived, 1) << c.name;
        EXPECT_EQ(StateOf(tool), Toggle::Shown) << c.name;
    }
}

TEST(HotkeyToggle, OnlyExactlyTrueCountsAsTheGameInFront) {
    struct Case {
        Boolean gameInFront;
        bool minimizes;
    };
    // A plain truth test would minimize for 1 or -2. Here a value other than kTrue takes the show
    // branch, and the tick then stores kTrue or kFalse, so an odd value lasts for one press at
    // most.
    const Case cases[] = {{kTrue, true}, {kFalse, false}, {1, false},
                          {-2, false},   {0x7FFF, false}, {-32768, false}};
    for (const Case& c : cases) {
        StartedTool tool;
        StartWithTheGameShown(tool);
        tool.State().gameInFront = c.gameInFront;
        HoldF9(tool, true);
        tool.platform.Advance(100);

        EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), c.minimizes ? 1 : 0) << c.gameInFront;
        EXPECT_EQ(tool.platform.CountOf(Op::ShowWindow), c.minimizes ? 0 : 1) << c.gameInFront;
        EXPECT_EQ(tool.State().gameInFront, c.minimizes ? kFalse : kTrue) << c.gameInFront;
    }
}

// A failing step changes nothing of its own and every later step still runs.
// Minimizing starts at the game's 800 x 600, showing at the desktop's 1024 x 768.
TEST(HotkeyToggle, FailingStepIsSkippedAlone) {
    struct Case {
        const char* name;
        Toggle from;
        // breakIt prepares the failure just before the tick, and skipped takes from the complete
        // expected outcome what that failure costs. An empty skipped means that the press ends as
        // if nothing had failed.
        std::function<void(StartedTool&, WindowHandle game)> breakIt;
        std::function<void(Outcome&)> skipped;
    };
    // An unreadable Timer2 counts as no lock-out, so the press goes ahead. Failing to list the
    // modes costs nothing either, as the change to 1024 x 768 is still made. When the delayed
    // click fails, the lock-out ends all the same; otherwise F9 would stay dead until a later
    // click worked.
    const Case cases[] = {
        {"reading Timer2", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::TimerEnabled); },
         [](Outcome&) {}},
        {"lookup", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::FindWindowA); },
         [](Outcome& o) { o = Outcome{}; }},
        {"lookup, earlier handle kept", Toggle::Shown,
         [](StartedTool& t, WindowHandle game) {
             // A failed lookup leaves the stored handle as it was. With the game's handle already
             // there the press acts on it, while in the row before it the handle is still 0 and
             // the press does nothing.
             t.State().gameWindow = game;
             t.platform.FailNext(Op::FindWindowA);
         },
         [](Outcome&) {}},
        {"key query", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::GetAsyncKeyState); },
         [](Outcome& o) {
             // The lookup comes before the key query, so the handle is already stored when the
             // query fails. The unread key counts as up and all the rest keeps its starting value.
             WindowHandle found = o.gameWindow;
             o = Outcome{};
             o.gameWindow = found;
         }},
        {"minimizing the game", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::CloseWindow); },
         [](Outcome& o) { o.game = WindowState::Normal; }},
        {"reading C1", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::CheckBoxValue); },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"listing modes", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailAlways(Op::EnumDisplaySettingsA); },
         [](Outcome&) {}},
        {"desktop mode change", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::ChangeDisplaySettingsA); },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"desktop mode refused", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.refuseDisplayChanges = true; },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"focus", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::FocusForm); },
         [](Outcome& o) { o.formFocused = false; }},
        {"minimizing the tool", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::SetFormWindowState); },
         [](Outcome& o) { o.form = WindowState::Normal; }},
        {"arming Timer2", Toggle::Shown,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::SetTimerEnabled); },
         [](Outcome& o) { o.timer2 = false; }},
        {"game mode change", Toggle::Hidden,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::ChangeDisplaySettingsA); },
         [](Outcome& o) { o.displayWidth = 1024, o.displayHeight = 768; }},
        {"game mode refused", Toggle::Hidden,
         [](StartedTool& t, WindowHandle) { t.platform.refuseDisplayChanges = true; },
         [](Outcome& o) { o.displayWidth = 1024, o.displayHeight = 768; }},
        {"showing the game", Toggle::Hidden,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::ShowWindow); },
         [](Outcome& o) { o.game = WindowState::Minimized; }},
        {"click after showing", Toggle::Hidden,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::mouse_event); },
         [](Outcome& o) { o.clicks = 0; }},
        {"delayed click", Toggle::ClickPending,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::mouse_event); },
         [](Outcome& o) { o.clicks = 0; }},
        {"ending the lock-out", Toggle::ClickPending,
         [](StartedTool& t, WindowHandle) { t.platform.FailNext(Op::SetTimerEnabled); },
         [](Outcome& o) { o.timer2 = true; }},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle game = StartWithTheGameShown(tool);
        Enter(tool, game, c.from);
        Outcome expected;
        if (c.from == Toggle::Shown) {
            HoldF9(tool, true);
            expected = Minimized(game);
        } else if (c.from == Toggle::Hidden) {
            HoldF9(tool, true);
            expected = ShownAgain(game);
        } else {
            // The lock-out holds until the click, so the press is not seen.
            tool.State().gameWindow = game;
            // With the lookup locked out nothing would store the handle, so it was set by hand to
            // match what Minimized expects. The key is held to show that the tick at 500 ms still
            // ignores it.
            HoldF9(tool, true);
            expected = Minimized(game);
            // Minimized describes the moment of the press, and three things differ here: the timer
            // has run out, its click has come, and Enter did not give the form the focus.
            expected.timer2 = false;
            expected.formFocused = false;
            expected.clicks = 1;
        }
        // Only now, after the start and Enter, so that preparation cannot use up a failure meant
        // for the tick.
        c.breakIt(tool, game);
        // 500 ms is exactly when the Timer2 set by Enter is due. For the other states one tick is
        // enough, and a second one with F9 still held could already act on the new state.
        tool.platform.Advance(c.from == Toggle::ClickPending ? 500 : 100);

        c.skipped(expected);
        EXPECT_EQ(OutcomeOf(tool, game), expected) << c.name;
        EXPECT_TRUE(tool.platform.messageBoxes.empty()) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

// The game is asked whether it is hung just before its show command. One that
// answers gets the call that waits for it (CloseWindow, ShowWindow) and nothing
// posted; a hung one gets the same command posted (a minimize as CloseWindow
// makes it) and the tick goes on as for an answering game, never waiting on it.
TEST(HotkeyToggle, HungGameGetsItsShowCommandPostedAndTheTickGoesOn) {
    struct Case {
        Toggle from;
        bool hung;
    };
    const Case cases[] = {{Toggle::Shown, false},
                          {Toggle::Shown, true},
                          {Toggle::Hidden, false},
                          {Toggle::Hidden, true}};
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle game = StartWithTheGameShown(tool);
        Enter(tool, game, c.from);
        // Hung after Enter has set the window's state, so the window stays as the branch expects
        // to find it: normal before a minimize, minimized before a show.
        if (c.hung) tool.platform.HangWindow(game);
        HoldF9(tool, true);
        tool.platform.Advance(100);

        const bool minimizing = c.from == Toggle::Shown;
        const std::string what = std::string(NameOf(c.from)) + (c.hung ? ", hung" : ", answering");
        const std::string ask = Logged::IsHungAppWindow(game);
        const ShowCommand command = minimizing ? ShowCommand::Minimized : ShowCommand::Maximized;
        // An answering game gets CloseWindow or ShowWindow, depending on the branch. A hung one
        // gets ShowWindowAsync in both, with the command telling the branches apart.
        const std::string give =
            !c.hung ? minimizing ? Logged::CloseWindow(game) : Logged::ShowWindow(game, command)
                    : Logged::ShowWindowAsync(game, command);
        const std::vector<std::string> calls = ToggleCalls(tool.platform);
        // The question sits next to the command, not at the start of the tick: when minimizing it
        // comes before the display change, when showing after it.
        const std::vector<std::string> ordered =
            minimizing
                ? std::vector<std::string>{kLookup,
                                           ask,
                                           give,
                                           Logged::ChangeDisplaySettingsA(1024, 768, 0),
                                           Logged::FocusForm(),
                                           fake::calls::MinimizeTheTool(),
                                           Logged::SetTimerEnabled(TimerId::Timer2, true)}
                : std::vector<std::string>{kLookup, Logged::ChangeDisplaySettingsA(800, 600, 0),
                                           ask, give, kClick};
        EXPECT_TRUE(EachOnceInOrder(calls, ordered)) << what;
        // Nothing else goes to the game: the ask comes right before the command.
        const auto at = std::find(calls.begin(), calls.end(), ask);
        // Stops the test if the question is not in the log, since the next line reads the entry
        // that follows it.
        ASSERT_NE(at, calls.end()) << what;
        EXPECT_EQ(*(at + 1), give) << what;
        const int posted = tool.platform.CountOf(Op::ShowWindowAsync);
        const int sent =
            tool.platform.CountOf(Op::CloseWindow) + tool.platform.CountOf(Op::ShowWindow);
        EXPECT_EQ(posted, c.hung ? 1 : 0) << what;
        EXPECT_EQ(sent, c.hung ? 0 : 1) << what;
        EXPECT_EQ(tool.platform.callsWaitingOnHungWindows, 0) << what;

        // The tick went on whole; only the game itself is yet to follow.
        Outcome expected = minimizing ? Minimized(game) : ShownAgain(game);
        // A posted command waits in the window's queue, so the game still has its state from
        // before the tick. The clicks are the same as for an answering game: none yet after a
        // minimize, one after a show.
        if (c.hung) {
            expected.game = minimizing ? WindowState::Normal : WindowState::Minimized;
            expected.clicks = minimizing ? 0 : 1;
        }
        Outcome outcome = OutcomeOf(tool, game);
        EXPECT_EQ(outcome, expected) << what;
        if (c.hung) {
            // Waking lets the window take what was queued, which shows that the posted command was
            // the right one and not just that something was posted.
            tool.platform.WakeWindow(game);
            EXPECT_EQ(tool.platform.Window(game).state,
                      minimizing ? WindowState::Minimized : WindowState::Maximized)
                << what << ", woken";
        }
    }
}

// A game hung for a whole round of F9 (minimize, delayed click, show) keeps the
// display and the toggle going; woken, it takes both commands in their order,
// and the next press finds it answering and minimizes it as ever.
TEST(HotkeyToggle, GameHungForARoundTakesBothCommandsInOrderWhenItWakes) {
    StartedTool tool;
    const WindowHandle game = StartWithTheGameShown(tool);
    FakePlatform& p = tool.platform;
    // The game starts in front, so that the check for the active window at the end speaks of a
    // game that was left and came back.
    p.ActivateWindow(game);
    p.HangWindow(game);
    HoldF9(tool, true);
    p.Advance(100);
    HoldF9(tool, false);
    EXPECT_EQ(p.displayWidth, 1024) << "the desktop's mode is back at once";
    EXPECT_EQ(p.formState, WindowState::Minimized);
    // From 100 to 700 ms: Timer2 clicks at 600, and the tick at 700 finds the lock-out over but F9
    // up, so the toggle stays at Hidden for the next press.
    p.Advance(600);
    EXPECT_EQ(p.mouseClicks, 1) << "the delayed click came";
    HoldF9(tool, true);
    p.Advance(100);
    HoldF9(tool, false);
    EXPECT_EQ(p.displayWidth, 800);
    EXPECT_EQ(StateOf(tool), Toggle::Shown);
    // Both commands are still waiting, the minimize first. Taken the other way round they would
    // leave the game minimized while the toggle believes it is in front.
    EXPECT_EQ(p.Window(game).queuedShowCommands,
              (std::vector<ShowCommand>{ShowCommand::Minimized, ShowCommand::Maximized}));
    EXPECT_EQ(p.callsWaitingOnHungWindows, 0);

    p.WakeWindow(game);
    EXPECT_EQ(p.Window(game).state, WindowState::Maximized);
    EXPECT_EQ(p.activeWindow, game);
    // Cleared so that the two posts of the hung round do not count against the check that this
    // press posts nothing.
    p.log.clear();
    HoldF9(tool, true);
    p.Advance(100);
    EXPECT_TRUE(EachOnceInOrder(ToggleCalls(p),
                                {Logged::IsHungAppWindow(game), Logged::CloseWindow(game)}));
    EXPECT_EQ(p.CountOf(Op::ShowWindowAsync), 0);
    EXPECT_EQ(p.Window(game).state, WindowState::Minimized);
}

// The question and the posted command are guarded steps like the rest: a game
// that cannot be asked counts as answering, and a post that fails leaves the
// game as it was while the tick goes on.
TEST(HotkeyToggle, FailingHangQuestionOrPostIsSkippedAlone) {
    struct Case {
        const char* name;
        Toggle from;
        bool hung;
        // The failing call and the call that carries the command are the same one in the posting
        // rows. In the asking rows they differ, because the command still goes out after the
        // question failed.
        Op failing;
        Op given;  // the one call that gives the game its command
    };
    const Case cases[] = {
        {"asking, answering game", Toggle::Shown, false, Op::IsHungAppWindow, Op::CloseWindow},
        {"asking, answering game", Toggle::Hidden, false, Op::IsHungAppWindow, Op::ShowWindow},
        {"posting to a hung game", Toggle::Shown, true, Op::ShowWindowAsync, Op::ShowWindowAsync},
        {"posting to a hung game", Toggle::Hidden, true, Op::ShowWindowAsync, Op::ShowWindowAsync},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        const WindowHandle game = StartWithTheGameShown(tool);
        Enter(tool, game, c.from);
        if (c.hung) tool.platform.HangWindow(game);
        tool.platform.FailNext(c.failing);
        HoldF9(tool, true);
        tool.platform.Advance(100);

        const bool minimizing = c.from == Toggle::Shown;
        const std::string what = std::string(c.name) + ", " + NameOf(c.from);
        Outcome expected = minimizing ? Minimized(game) : ShownAgain(game);
        // A failed post is not queued and not tried again. The rest of the expectation stands, so
        // the toggle changes its state although the game got no command, and the next press goes
        // the other way.
        if (c.hung) {
            expected.game = minimizing ? WindowState::Normal : WindowState::Minimized;
            EXPECT_TRUE(tool.platform.Window(game).queuedShowCommands.empty()) << what;
        }
        EXPECT_EQ(OutcomeOf(tool, game), expected) << what;
        // One command call in all, even when it fails: a failed post must not fall back on a
        // direct call, which would wait on the hung game. Failed calls are logged too, so they
        // count here.
        EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow) + tool.platform.CountOf(Op::ShowWindow) +
                      tool.platform.CountOf(Op::ShowWindowAsync),
                  1)
            << what;
        EXPECT_EQ(tool.platform.CallsTo(c.failing).size(), 1u) << what;
        EXPECT_EQ(tool.platform.CountOf(c.given), 1) << what;
        EXPECT_FALSE(tool.platform.ended) << what;
    }
}

TEST(IsKeyDown, ReadsOnlyTheSignBit) {
    struct Case {
        std::uint16_t raw;
        Boolean down;
    };
    // GetAsyncKeyState sets the highest bit while the key is down, and as a signed 16-bit number
    // such a value is negative. 0x7FFF has all the other bits set and still means up, so a test
    // for nonzero would fail on it.
    const Case cases[] = {{0x8000, kTrue},  {0x8001, kTrue},  {0xFFFF, kTrue},  {0xC000, kTrue},
                          {0x0001, kFalse}, {0x7FFF, kFalse}, {0x4000, kFalse}, {0x0000, kFalse}};
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.keyStates[kVirtualKeyF9] = static_cast<std::int16_t>(c.raw);
        // The neighbouring key is down in each case. A query for the wrong key would then report
        // down and fail the rows that expect kFalse.
        platform.keyStates[kVirtualKeyF9 + 1] = static_cast<std::int16_t>(0x8000);
        EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), c.down) << std::hex << c.raw;
        // One query per answer. A second read would be wrong as well as wasteful, because in
        // Windows the low bit depends on what was asked before.
        EXPECT_EQ(platform.log, std::vector<std::string>{kKeyQuery});
    }
}

TEST(IsKeyDown, UnreadableKeyIsUp) {
    FakePlatform platform;
    platform.SetKeyDown(kVirtualKeyF9, true);
    platform.FailNext(Op::GetAsyncKeyState);
    EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), kFalse);
    // The second read succeeds and finds the key down, so the first answer came from the failed
    // call and not from the key. It also shows that a failure is not remembered.
    EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), kTrue);
}

}  // namespace
}  // namespace palvex
