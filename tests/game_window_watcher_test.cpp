// The game-window watcher: Timer4 and Timer5 taking turns, the tool minimized
// once per game window that comes up, and a failure left to the program-wide
// handler.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"
#include "tests/fake/tool_calls.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
using fake::StartedTool;

// The watcher's whole state, read from the two timers' enabled flags.
enum class Watch { Start, Waiting, Present, Stopped };

const char* NameOf(Watch w) {
    switch (w) {
        case Watch::Start:
            return "Start";
        case Watch::Waiting:
            return "Waiting";
        case Watch::Present:
            return "Present";
        case Watch::Stopped:
            return "Stopped";
    }
    // Reached only by a value outside the four enumerators. The switch has no default case, so a
    // compiler can warn when an enumerator is added without a name.
    return "?";
}

// Expected log entries as text. They come from the fake's helpers instead of being spelled out
// here, because the tests compare them with the platform's log string by string.
const std::string kLookup = fake::calls::LookUpTheGame();
const std::string kMinimize = fake::calls::MinimizeTheTool();

// Builds the log entry that a change of a timer's enabled flag is expected to leave; it switches
// no timer itself.
std::string SetTimer(TimerId timer, bool enabled) {
    return fake::Logged::SetTimerEnabled(timer, enabled);
}

// The F9 poll looks the game up as well; only the watcher's lookups count here.
void StartWatching(StartedTool& tool) {
    // Timer1 drives the F9 poll. Naming it here keeps it from running, so a FindWindowA entry in
    // the log can be put down to the watcher.
    tool.Start({TimerId::Timer1});
}

// Needs both timers to exist already, since at() throws on a missing one instead of adding it.
// Both flags on means that neither first tick has settled anything yet; one flag on names the side
// that is looking.
Watch StateOf(const FakePlatform& platform) {
    const bool t4 = platform.timers.at(TimerId::Timer4).enabled;
    const bool t5 = platform.timers.at(TimerId::Timer5).enabled;
    if (t4 && t5) return Watch::Start;
    if (t4) return Watch::Waiting;
    if (t5) return Watch::Present;
    return Watch::Stopped;
}

// The inverse of StateOf. It writes the flags directly, so no SetTimerEnabled entry gets into the
// log and WatcherCalls shows just what the tick did. The due times stay as they were; TickOnce
// sets them.
void Enter(FakePlatform& platform, Watch w) {
    platform.timers.at(TimerId::Timer4).enabled = w == Watch::Start || w == Watch::Waiting;
    platform.timers.at(TimerId::Timer5).enabled = w == Watch::Start || w == Watch::Present;
}

// Delivers one tick of the given watcher timer and nothing else.
void TickOnce(FakePlatform& platform, TimerId timer) {
    // In Start both timers are enabled, so the other one has to be moved out of reach. At time 0
    // the chosen timer becomes due at 1 and the other at 500, and advancing by 1 ms reaches only
    // the first.
    const TimerId other = timer == TimerId::Timer4 ? TimerId::Timer5 : TimerId::Timer4;
    platform.timers.at(timer).nextDue = platform.Now() + 1;
    platform.timers.at(other).nextDue = platform.Now() + 500;
    platform.Advance(1);
}

// What the watcher does, in order: lookups, the minimize, its timers.
std::vector<std::string> WatcherCalls(const FakePlatform& platform) {
    return fake::CallsTo(platform, {Op::FindWindowA, Op::SetFormWindowState, Op::SetTimerEnabled});
}

// Counts the tool's own calls, not changes of state: setting Minimized on a form that is already
// minimized counts as well, while RestoreFormFromOutside does not.
int Minimizes(const FakePlatform& platform) {
    return platform.CountOf(Op::SetFormWindowState);
}

TEST(GameWindowWatcher, EachTickMakesItsTransition) {
    // The order is part of the expectation: the next timer is switched on before the current one
    // goes off, so the pair is not both off in between. The hand-back below mirrors this.
    const std::vector<std::string> handOver = {kLookup, kMinimize, SetTimer(TimerId::Timer5, true),
                                               SetTimer(TimerId::Timer4, false)};
    const std::vector<std::string> handBack = {kLookup, SetTimer(TimerId::Timer4, true),
                                               SetTimer(TimerId::Timer5, false)};
    const std::vector<std::string> lookOnly = {kLookup};
    const bool minimized = true;
    struct Case {
        Watch from;
        TimerId tick;
        bool gameRunning;
        Watch to;
        // A reference to one of the three lists above, which therefore have to outlive the table.
        const std::vector<std::string>& calls;
        bool toolMinimized = false;
    };
    // Timer4 acts only when it finds the game and Timer5 only when it does not; the other four
    // rows are a lookup and nothing more. Waiting has no Timer5 rows and Present no Timer4 rows,
    // because that timer is off there.
    const Case cases[] = {
        {Watch::Start, TimerId::Timer4, true, Watch::Present, handOver, minimized},
        {Watch::Start, TimerId::Timer4, false, Watch::Start, lookOnly},
        {Watch::Start, TimerId::Timer5, true, Watch::Start, lookOnly},
        {Watch::Start, TimerId::Timer5, false, Watch::Waiting, handBack},
        {Watch::Waiting, TimerId::Timer4, true, Watch::Present, handOver, minimized},
        {Watch::Waiting, TimerId::Timer4, false, Watch::Waiting, lookOnly},
        {Watch::Present, TimerId::Timer5, true, Watch::Present, lookOnly},
        {Watch::Present, TimerId::Timer5, false, Watch::Waiting, handBack},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWatching(tool);
        // 0 stands for no window, and it is also what the tick has to store when its lookup finds
        // nothing.
        const WindowHandle game = c.gameRunning ? tool.platform.AddWindow("CrossFire") : 0;
        Enter(tool.platform, c.from);
        tool.State().gameWindow = 0xDEAD;  // each tick stores its own lookup
        TickOnce(tool.platform, c.tick);

        const std::string name = std::string(NameOf(c.from)) + ", " + fake::NameOf(c.tick) +
                                 (c.gameRunning ? ", game" : ", no game");
        EXPECT_EQ(StateOf(tool.platform), c.to) << name;
        EXPECT_EQ(WatcherCalls(tool.platform), c.calls) << name;
        EXPECT_EQ(tool.State().gameWindow, game) << name;
        EXPECT_EQ(tool.platform.formState,
                  c.toolMinimized ? WindowState::Minimized : WindowState::Normal)
            << name;
    }
}

// The two first ticks may come in either order; the end is the same.
TEST(GameWindowWatcher, LeavesStartTheSameWayInEitherTickOrder) {
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::string> lookup = {kLookup};
    // Unlike the lists in the test above, these leave out the lookup, so that the other timer's
    // lookup can be placed before or after them.
    const std::vector<std::string> over = {kMinimize, SetTimer(TimerId::Timer5, true),
                                           SetTimer(TimerId::Timer4, false)};
    const std::vector<std::string> back = {SetTimer(TimerId::Timer4, true),
                                           SetTimer(TimerId::Timer5, false)};
    struct Case {
        bool gameRunning;
        bool timer5First;
        Watch end;
        int minimizes;
        std::vector<std::string> firstTwoTicks;
    };
    // With the game up and Timer4 first, the hand-over switches on a Timer5 that is already on,
    // and Timer5 still delivers its own tick within the same 1000 ms, which gives lookup, over,
    // lookup. With no game and Timer5 first, the hand-back and Timer4's tick mirror that.
    const Case cases[] = {
        {true, false, Watch::Present, 1, join({lookup, over, lookup})},
        {true, true, Watch::Present, 1, join({lookup, lookup, over})},
        {false, false, Watch::Waiting, 0, join({lookup, lookup, back})},
        {false, true, Watch::Waiting, 0, join({lookup, back, lookup})},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWatching(tool);
        if (c.gameRunning) tool.platform.AddWindow("CrossFire");
        // Both first ticks are due at 1000, where Timer4 goes first. One millisecond is enough to
        // turn the order round.
        if (c.timer5First) tool.platform.timers[TimerId::Timer5].nextDue = 999;
        tool.platform.Advance(1000);

        const std::string name = std::string(c.gameRunning ? "game" : "no game") +
                                 (c.timer5First ? ", Timer5 first" : ", Timer4 first");
        EXPECT_EQ(WatcherCalls(tool.platform), c.firstTwoTicks) << name;
        EXPECT_EQ(StateOf(tool.platform), c.end) << name;

        // Ten more seconds of ticks must not move the state or minimize again while the game's
        // presence stays the same.
        tool.platform.Advance(10000);
        EXPECT_EQ(StateOf(tool.platform), c.end) << name;
        EXPECT_EQ(Minimizes(tool.platform), c.minimizes) << name;
    }
}

// Once the game is seen, only Timer5 runs, and its tick does not touch the form, so the user's
// restore holds. A second minimize takes a Timer5 tick without the game followed by a Timer4 tick
// with it.
TEST(GameWindowWatcher, ToolRestoredWhileTheGameRunsStaysRestoredUntilTheGameComesBack) {
    StartedTool tool;
    StartWatching(tool);
    const WindowHandle game = tool.platform.AddWindow("CrossFire");
    tool.platform.Advance(1000);
    ASSERT_EQ(tool.platform.formState, WindowState::Minimized);

    tool.platform.RestoreFormFromOutside();
    tool.platform.Advance(20000);
    EXPECT_EQ(tool.platform.formState, WindowState::Normal);
    EXPECT_EQ(StateOf(tool.platform), Watch::Present);

    tool.platform.RemoveWindow(game);
    tool.platform.Advance(1000);  // a Timer5 tick sees no game
    EXPECT_EQ(StateOf(tool.platform), Watch::Waiting);
    EXPECT_EQ(tool.platform.formState, WindowState::Normal);

    tool.platform.AddWindow("CrossFire");
    tool.platform.Advance(1000);  // a later Timer4 tick sees one again
    EXPECT_EQ(tool.platform.formState, WindowState::Minimized);
    EXPECT_EQ(Minimizes(tool.platform), 2);
}

TEST(GameWindowWatcher, GameWindowReplacedBetweenTwoTimer5TicksGoesUnnoticed) {
    StartedTool tool;
    StartWatching(tool);
    const WindowHandle first = tool.platform.AddWindow("CrossFire");
    tool.platform.Advance(1000);
    tool.platform.RestoreFormFromOutside();

    WindowHandle second = 0;
    // The ticks fall on whole seconds, so the swap happens between two of them and no lookup comes
    // back empty. The watcher looks only at whether a window is found; the new handle is stored
    // without a transition.
    tool.platform.At(2500, [&] {
        tool.platform.RemoveWindow(first);
        second = tool.platform.AddWindow("CrossFire");
    });
    tool.platform.Advance(10000);

    EXPECT_EQ(tool.platform.formState, WindowState::Normal);
    EXPECT_EQ(Minimizes(tool.platform), 1);
    EXPECT_EQ(StateOf(tool.platform), Watch::Present);
    EXPECT_EQ(tool.State().gameWindow, second);
}

TEST(GameWindowWatcher, GameAppearingWhileTheToolIsMinimizedStillSetsMinimized) {
    StartedTool tool;
    StartWatching(tool);
    tool.platform.Advance(1000);
    tool.platform.Click(ControlId::Command3);
    // Taken after the click, so it already includes any resize that the first minimize raised.
    const int resizes = tool.platform.resizeEventsRaised;

    tool.platform.AddWindow("CrossFire");
    tool.platform.Advance(1000);

    // The tick does not look at the form's state first, so the call is made a second time. The
    // form is already minimized, which is why no further resize event follows.
    EXPECT_EQ(tool.platform.CallsTo(Op::SetFormWindowState),
              (std::vector<std::string>{kMinimize, kMinimize}));
    EXPECT_EQ(tool.platform.formState, WindowState::Minimized);
    EXPECT_EQ(tool.platform.resizeEventsRaised, resizes);
    EXPECT_EQ(StateOf(tool.platform), Watch::Present);
}

// Replays every change of the two flags, including the moment between a
// tick's two changes.
TEST(GameWindowWatcher, NeverStopsBothTimers) {
    StartedTool tool;
    StartWatching(tool);
    WindowHandle game = 0;
    const auto comes = [&] { game = tool.platform.AddWindow("CrossFire"); };
    // Captures the variable, not its value, so it removes the window that the latest arrival
    // created.
    const auto goes = [&] { tool.platform.RemoveWindow(game); };
    // Traced through the ticks: seen at 1000, missed at 3000, seen at 7000, missed at 13000, seen
    // at 14000, missed at 17000, seen at 20000 and missed at 25000. An action set for the same
    // millisecond as a tick takes effect before it, as at 20000 and 25000.
    const std::pair<std::int64_t, std::function<void()>> script[] = {
        {0, comes},    {2500, goes},   {5000, comes},  {5000, goes},  // gone before a tick
        {6200, comes}, {9999, goes},   {10000, comes},                // replaced unnoticed
        {12300, goes}, {13500, comes}, {16100, goes},  {20000, comes}, {25000, goes},
    };
    for (const auto& [at, action] : script) tool.platform.At(at, action);
    tool.platform.Advance(30000);

    // The replay begins as the watcher does in Start, with both timers on.
    bool timer4 = true, timer5 = true;
    int changes = 0;
    for (const std::string& call : tool.platform.CallsTo(Op::SetTimerEnabled)) {
        for (const bool enabled : {true, false}) {
            if (call == SetTimer(TimerId::Timer4, enabled)) timer4 = enabled;
            if (call == SetTimer(TimerId::Timer5, enabled)) timer5 = enabled;
        }
        ++changes;
        EXPECT_TRUE(timer4 || timer5) << "after change " << changes << ": " << call;
    }
    // Checks the replay itself: a logged change that matched none of the four expected texts would
    // leave these copies different from the real flags.
    EXPECT_EQ(timer4, tool.platform.timers[TimerId::Timer4].enabled);
    EXPECT_EQ(timer5, tool.platform.timers[TimerId::Timer5].enabled);
    // Seen by a Timer4 tick at 1000, 7000, 14000 and 20000.
    EXPECT_EQ(Minimizes(tool.platform), 4);
    EXPECT_EQ(StateOf(tool.platform), Watch::Waiting);
}

// The ticks guard nothing: the first failing step ends the tick, the
// program-wide handler reports it once and the program ends.
TEST(GameWindowWatcher, FailureReachesTheProgramWideHandler) {
    struct Case {
        const char* name;
        Watch from;
        bool gameRunning;
        Op failing;
        TimerId tick;
    };
    // Each row starts in the state where the ticking timer is the only one on. In the two
    // SetTimerEnabled rows the failing call is the first of the pair, the one that switches the
    // other timer on.
    const Case cases[] = {
        {"Timer4 lookup", Watch::Waiting, false, Op::FindWindowA, TimerId::Timer4},
        {"Timer4 minimize", Watch::Waiting, true, Op::SetFormWindowState, TimerId::Timer4},
        {"Timer4 hand-over", Watch::Waiting, true, Op::SetTimerEnabled, TimerId::Timer4},
        {"Timer5 lookup", Watch::Present, true, Op::FindWindowA, TimerId::Timer5},
        {"Timer5 hand-back", Watch::Present, false, Op::SetTimerEnabled, TimerId::Timer5},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWatching(tool);
        if (c.gameRunning) tool.platform.AddWindow("CrossFire");
        Enter(tool.platform, c.from);
        // Armed after the start, so the failure hits the tick and not a start-up call.
        tool.platform.FailNext(c.failing);
        TickOnce(tool.platform, c.tick);

        FakePlatform& p = tool.platform;
        // Nothing of the tick runs after the failing call.
        EXPECT_TRUE(fake::EndedAfterReporting(p, c.failing)) << c.name;
        EXPECT_EQ(p.messageBoxes.size(), 1u) << c.name;

        // Five seconds of due timers and a button click must add no log entry, which shows that no
        // handler runs once the program has ended.
        const auto logged = p.log.size();
        p.Advance(5000);
        p.Click(ControlId::Command3);
        EXPECT_EQ(p.log.size(), logged) << c.name << ": delivered after the end";
    }
}

}  // namespace
}  // namespace palvex
