// The F9 toggle on the real Form1 in virtual time: its three states, the order
// of each branch's calls, the delayed click and its lock-out, and each failing
// step skipped alone.
#include "game/hotkey_toggle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/tool_window.h"
#include "display/display_mode_switcher.h"
#include "tests/fake/fake_platform.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;

enum class Toggle { Shown, ClickPending, Hidden, Other };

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

const std::string kLookup = R"(FindWindowA(null, "CrossFire"))";
const std::string kKeyQuery = "GetAsyncKeyState(120)";
const std::string kLockCheck = "TimerEnabled(Timer2)";
const std::string kClick = "mouse_event(6, 0, 0, 0, 0)";

// The tool started with a game window up and the display at the game's 800 x 600
// (the desktop measured 1024 x 768 at start).
struct Tool {
    FakePlatform platform;
    Form1 form{platform};
    WindowHandle game = 0;

    Tool() {
        platform.displayModes = {fake::DisplayModeOf(1024, 768), fake::DisplayModeOf(800, 600)};
        // The centring and the watcher run on their own timers and have tests of their own.
        for (TimerId t : {TimerId::Timer3, TimerId::Timer4, TimerId::Timer5}) {
            platform.timers[t].enabled = false;
        }
        platform.Attach(form);
        platform.Load();
        game = platform.AddWindow("CrossFire");
        platform.displayWidth = 800;
        platform.displayHeight = 600;
        platform.log.clear();
    }

    ToolState& S() { return form.State(); }
    bool Timer2() { return platform.timers.at(TimerId::Timer2).enabled; }

    Toggle State() {
        if (S().gameInFront == kTrue && !Timer2()) return Toggle::Shown;
        if (S().gameInFront == kFalse) return Timer2() ? Toggle::ClickPending : Toggle::Hidden;
        return Toggle::Other;
    }

    // Puts the toggle in a state as if it had got there itself, the game window
    // looking the way that state leaves it.
    void Enter(Toggle t) {
        S().gameInFront = t == Toggle::Shown ? kTrue : kFalse;
        if (t == Toggle::ClickPending) {
            platform.timers.at(TimerId::Timer2) = {500, true, platform.Now() + 500};
        }
        if (t != Toggle::Shown) {
            platform.Window(game).state = WindowState::Minimized;
            platform.formState = WindowState::Minimized;
            platform.displayWidth = 1024;
            platform.displayHeight = 768;
        }
        platform.log.clear();
    }

    void HoldF9(bool down) { platform.SetKeyDown(kVirtualKeyF9, down); }

    // The log without the calls of other handlers (the size lock runs on the
    // resize that minimizing raises).
    std::vector<std::string> ToggleLog() const {
        static const std::set<Op> ours = {
            Op::FindWindowA,
            Op::CloseWindow,
            Op::ShowWindow,
            Op::mouse_event,
            Op::GetAsyncKeyState,
            Op::EnumDisplaySettingsA,
            Op::ChangeDisplaySettingsA,
            Op::TimerEnabled,
            Op::SetTimerEnabled,
            Op::SetFormWindowState,
            Op::FocusForm,
            Op::CheckBoxValue,
        };
        std::vector<std::string> calls;
        for (const std::string& call : platform.log) {
            for (Op op : ours) {
                if (call.rfind(std::string(fake::NameOf(op)) + "(", 0) == 0) {
                    calls.push_back(call);
                    break;
                }
            }
        }
        return calls;
    }
};

// Everything the toggle changes, in one comparable value.
struct Outcome {
    Boolean gameInFront = kTrue;
    bool timer2 = false;
    WindowHandle gameWindow = 0;
    WindowState game = WindowState::Normal;
    WindowState form = WindowState::Normal;
    bool formFocused = false;
    std::int32_t displayWidth = 800, displayHeight = 600;
    int clicks = 0;

    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "gameInFront " << o.gameInFront << ", Timer2 " << o.timer2 << ", gameWindow "
                   << o.gameWindow << ", game " << fake::NameOf(o.game) << ", form "
                   << fake::NameOf(o.form) << (o.formFocused ? " focused" : "") << ", display "
                   << o.displayWidth << "x" << o.displayHeight << ", clicks " << o.clicks;
    }
};

Outcome OutcomeOf(Tool& tool) {
    return {tool.S().gameInFront,       tool.Timer2(),
            tool.S().gameWindow,        tool.platform.Window(tool.game).state,
            tool.platform.formState,    tool.platform.formFocused,
            tool.platform.displayWidth, tool.platform.displayHeight,
            tool.platform.mouseClicks};
}

// What a minimize from Shown and a show from Hidden leave behind.
Outcome Minimized(WindowHandle game) {
    return {kFalse, true, game, WindowState::Minimized, WindowState::Minimized, true, 1024, 768, 0};
}

Outcome ShownAgain(WindowHandle game) {
    return {kTrue, false, game, WindowState::Maximized, WindowState::Minimized, false, 800, 600, 1};
}

TEST(HotkeyToggle, MovesBetweenItsThreeStatesOnlyOnAPressWithAGameWindow) {
    struct Case {
        Toggle from;
        bool keyDown;
        bool gamePresent;
        Toggle to;
        bool looksUp;
    };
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
        Tool tool;
        tool.Enter(c.from);
        if (!c.gamePresent) tool.platform.RemoveWindow(tool.game);
        const WindowHandle stale = 0xBEEF;
        tool.S().gameWindow = stale;
        tool.HoldF9(c.keyDown);
        tool.platform.Advance(100);

        const std::string what = std::string(NameOf(c.from)) + (c.keyDown ? ", F9 down" : "") +
                                 (c.gamePresent ? ", game up" : ", no game");
        EXPECT_EQ(tool.State(), c.to) << what << ": now " << NameOf(tool.State());
        const WindowHandle found = c.gamePresent ? tool.game : 0;
        EXPECT_EQ(tool.S().gameWindow, c.looksUp ? found : stale) << what;
        if (c.looksUp) {
            EXPECT_EQ(tool.platform.CountOf(Op::FindWindowA), 1) << what;
            EXPECT_EQ(tool.platform.CountOf(Op::GetAsyncKeyState), 1) << what;
        } else {
            EXPECT_EQ(tool.ToggleLog(), std::vector<std::string>{kLockCheck}) << what;
        }
        if (c.from == c.to && c.looksUp) {
            EXPECT_EQ(tool.ToggleLog(), (std::vector<std::string>{kLockCheck, kLookup, kKeyQuery}))
                << what;
        }
    }
}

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
    Tool tool;
    tool.HoldF9(true);
    std::vector<Snapshot> seen;
    for (int tick = 0; tick < 15; ++tick) {
        tool.platform.Advance(100);
        seen.push_back({tool.platform.Now(), tool.platform.Window(tool.game).state, tool.Timer2(),
                        tool.platform.mouseClicks, tool.platform.displayWidth,
                        tool.platform.CountOf(Op::FindWindowA)});
    }
    using W = WindowState;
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
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Snapshot& s = seen[i];
        EXPECT_TRUE(s == expected[i])
            << "at " << s.ms << " ms: game " << fake::NameOf(s.game) << ", Timer2 " << s.timer2
            << ", clicks " << s.clicks << ", display width " << s.displayWidth << ", lookups "
            << s.lookups;
    }
    // The clicks after each show land on the game; the delayed ones on whatever is in front.
    EXPECT_EQ(tool.platform.Window(tool.game).clicksReceived, 2);
}

TEST(HotkeyToggle, PressBetweenTwoTicksIsNotSeen) {
    Tool tool;
    tool.platform.At(130, [&] { tool.HoldF9(true); });
    // Released, with only the pressed-since-last-query bit left.
    tool.platform.At(170, [&] { tool.platform.keyStates[kVirtualKeyF9] = 0x0001; });
    tool.platform.Advance(1000);

    EXPECT_EQ(tool.State(), Toggle::Shown);
    EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), 0);
    EXPECT_EQ(tool.platform.CountOf(Op::GetAsyncKeyState), 10);
}

TEST(HotkeyToggle, RestoresTheDesktopOnlyWhenC1IsChecked) {
    struct Case {
        CheckState c1;
        std::int32_t displayWidth;
    };
    const Case cases[] = {
        {CheckState::Unchecked, 800}, {CheckState::Checked, 1024}, {CheckState::Grayed, 800}};
    for (const Case& c : cases) {
        Tool tool;
        tool.platform.checkBoxValues[ControlId::C1] = c.c1;
        tool.HoldF9(true);
        tool.platform.Advance(100);

        const int c1 = static_cast<int>(c.c1);
        Outcome expected = Minimized(tool.game);
        expected.displayWidth = c.displayWidth;
        expected.displayHeight = c.displayWidth == 1024 ? 768 : 600;
        EXPECT_EQ(OutcomeOf(tool), expected) << "C1 = " << c1;
        EXPECT_EQ(tool.platform.displayChanges.size(), c.c1 == CheckState::Checked ? 1u : 0u)
            << "C1 = " << c1;
    }
}

TEST(HotkeyToggle, BranchesCallInTheDesignedOrder) {
    Tool tool;
    const std::string game = std::to_string(tool.game);
    const std::vector<std::string> enumeration = {"EnumDisplaySettingsA(null, 0)",
                                                  "EnumDisplaySettingsA(null, 1)",
                                                  "EnumDisplaySettingsA(null, 2)"};
    auto branch = [&](std::vector<std::string> before, std::vector<std::string> after) {
        std::vector<std::string> calls = {kLockCheck, kLookup, kKeyQuery};
        calls.insert(calls.end(), before.begin(), before.end());
        calls.insert(calls.end(), enumeration.begin(), enumeration.end());
        calls.insert(calls.end(), after.begin(), after.end());
        return calls;
    };

    tool.HoldF9(true);
    tool.platform.Advance(100);
    EXPECT_EQ(tool.ToggleLog(),
              branch({"CloseWindow(" + game + ")", "CheckBoxValue(C1)"},
                     {"ChangeDisplaySettingsA(1024x768, 0)", "FocusForm()",
                      "SetFormWindowState(Minimized)", "SetTimerEnabled(Timer2, true)"}));

    tool.HoldF9(false);
    tool.platform.Advance(500);
    tool.platform.log.clear();
    tool.HoldF9(true);
    tool.platform.Advance(100);
    EXPECT_EQ(tool.ToggleLog(), branch({}, {"ChangeDisplaySettingsA(800x600, 0)",
                                            "ShowWindow(" + game + ", 3)", kClick}));
}

TEST(HotkeyToggle, DelayedClickComesOnceAndEndsTheLockOut) {
    Tool tool;
    tool.HoldF9(true);
    tool.platform.Advance(100);
    tool.HoldF9(false);
    tool.platform.log.clear();
    tool.platform.Advance(500);

    EXPECT_EQ(tool.ToggleLog(),
              (std::vector<std::string>{kLockCheck, kLockCheck, kLockCheck, kLockCheck, kLockCheck,
                                        kClick, "SetTimerEnabled(Timer2, false)"}));
    EXPECT_EQ(tool.State(), Toggle::Hidden);
    tool.platform.Advance(1000);
    EXPECT_EQ(tool.platform.mouseClicks, 1);
}

// The toggle keeps its own belief: a game the player brought back, or one that
// ended and started again, is still shown by the next press.
TEST(HotkeyToggle, NextPressAfterAMinimizeShowsWhateverHappenedMeanwhile) {
    struct Case {
        const char* name;
        std::function<WindowHandle(Tool&)> meanwhile;
    };
    const Case cases[] = {
        {"player switched to the game",
         [](Tool& t) {
             t.platform.ActivateWindow(t.game);
             return t.game;
         }},
        {"game restarted",
         [](Tool& t) {
             t.platform.RemoveWindow(t.game);
             t.platform.Advance(3000);
             return t.platform.AddWindow("CrossFire");
         }},
    };
    for (const Case& c : cases) {
        Tool tool;
        tool.HoldF9(true);
        tool.platform.Advance(100);
        tool.HoldF9(false);
        tool.platform.Advance(600);
        const WindowHandle game = c.meanwhile(tool);
        tool.platform.log.clear();
        tool.HoldF9(true);
        tool.platform.Advance(100);

        EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), 0) << c.name;
        EXPECT_EQ(tool.platform.CallsTo(Op::ShowWindow),
                  std::vector<std::string>{"ShowWindow(" + std::to_string(game) + ", 3)"})
            << c.name;
        EXPECT_EQ(tool.platform.displayWidth, 800) << c.name;
        EXPECT_EQ(tool.platform.Window(game).clicksReceived, 1) << c.name;
        EXPECT_EQ(tool.State(), Toggle::Shown) << c.name;
    }
}

TEST(HotkeyToggle, OnlyExactlyTrueCountsAsTheGameInFront) {
    struct Case {
        Boolean gameInFront;
        bool minimizes;
    };
    const Case cases[] = {{kTrue, true}, {kFalse, false}, {1, false},
                          {-2, false},   {0x7FFF, false}, {-32768, false}};
    for (const Case& c : cases) {
        Tool tool;
        tool.S().gameInFront = c.gameInFront;
        tool.HoldF9(true);
        tool.platform.Advance(100);

        EXPECT_EQ(tool.platform.CountOf(Op::CloseWindow), c.minimizes ? 1 : 0) << c.gameInFront;
        EXPECT_EQ(tool.platform.CountOf(Op::ShowWindow), c.minimizes ? 0 : 1) << c.gameInFront;
        EXPECT_EQ(tool.S().gameInFront, c.minimizes ? kFalse : kTrue) << c.gameInFront;
    }
}

// A failing step changes nothing of its own and every later step still runs.
// Minimizing starts at the game's 800 x 600, showing at the desktop's 1024 x 768.
TEST(HotkeyToggle, FailingStepIsSkippedAlone) {
    struct Case {
        const char* name;
        Toggle from;
        std::function<void(Tool&)> breakIt;
        std::function<void(Outcome&)> skipped;
    };
    const Case cases[] = {
        {"reading Timer2", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::TimerEnabled); },
         [](Outcome&) {}},
        {"lookup", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::FindWindowA); },
         [](Outcome& o) { o = Outcome{}; }},
        {"lookup, earlier handle kept", Toggle::Shown,
         [](Tool& t) {
             t.S().gameWindow = t.game;
             t.platform.FailNext(Op::FindWindowA);
         },
         [](Outcome&) {}},
        {"key query", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::GetAsyncKeyState); },
         [](Outcome& o) {
             WindowHandle found = o.gameWindow;
             o = Outcome{};
             o.gameWindow = found;
         }},
        {"minimizing the game", Toggle::Shown,
         [](Tool& t) { t.platform.FailNext(Op::CloseWindow); },
         [](Outcome& o) { o.game = WindowState::Normal; }},
        {"reading C1", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::CheckBoxValue); },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"listing modes", Toggle::Shown,
         [](Tool& t) { t.platform.FailAlways(Op::EnumDisplaySettingsA); }, [](Outcome&) {}},
        {"desktop mode change", Toggle::Shown,
         [](Tool& t) { t.platform.FailNext(Op::ChangeDisplaySettingsA); },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"desktop mode refused", Toggle::Shown,
         [](Tool& t) { t.platform.refuseDisplayChanges = true; },
         [](Outcome& o) { o.displayWidth = 800, o.displayHeight = 600; }},
        {"focus", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::FocusForm); },
         [](Outcome& o) { o.formFocused = false; }},
        {"minimizing the tool", Toggle::Shown,
         [](Tool& t) { t.platform.FailNext(Op::SetFormWindowState); },
         [](Outcome& o) { o.form = WindowState::Normal; }},
        {"arming Timer2", Toggle::Shown, [](Tool& t) { t.platform.FailNext(Op::SetTimerEnabled); },
         [](Outcome& o) { o.timer2 = false; }},
        {"game mode change", Toggle::Hidden,
         [](Tool& t) { t.platform.FailNext(Op::ChangeDisplaySettingsA); },
         [](Outcome& o) { o.displayWidth = 1024, o.displayHeight = 768; }},
        {"game mode refused", Toggle::Hidden,
         [](Tool& t) { t.platform.refuseDisplayChanges = true; },
         [](Outcome& o) { o.displayWidth = 1024, o.displayHeight = 768; }},
        {"showing the game", Toggle::Hidden, [](Tool& t) { t.platform.FailNext(Op::ShowWindow); },
         [](Outcome& o) { o.game = WindowState::Minimized; }},
        {"click after showing", Toggle::Hidden,
         [](Tool& t) { t.platform.FailNext(Op::mouse_event); }, [](Outcome& o) { o.clicks = 0; }},
        {"delayed click", Toggle::ClickPending,
         [](Tool& t) { t.platform.FailNext(Op::mouse_event); }, [](Outcome& o) { o.clicks = 0; }},
        {"ending the lock-out", Toggle::ClickPending,
         [](Tool& t) { t.platform.FailNext(Op::SetTimerEnabled); },
         [](Outcome& o) { o.timer2 = true; }},
    };
    for (const Case& c : cases) {
        Tool tool;
        tool.Enter(c.from);
        Outcome expected;
        if (c.from == Toggle::Shown) {
            tool.HoldF9(true);
            expected = Minimized(tool.game);
        } else if (c.from == Toggle::Hidden) {
            tool.HoldF9(true);
            expected = ShownAgain(tool.game);
        } else {
            // The lock-out holds until the click, so the press is not seen.
            tool.S().gameWindow = tool.game;
            tool.HoldF9(true);
            expected = Minimized(tool.game);
            expected.timer2 = false;
            expected.formFocused = false;
            expected.clicks = 1;
        }
        c.breakIt(tool);
        tool.platform.Advance(c.from == Toggle::ClickPending ? 500 : 100);

        c.skipped(expected);
        EXPECT_EQ(OutcomeOf(tool), expected) << c.name;
        EXPECT_TRUE(tool.platform.messageBoxes.empty()) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

TEST(IsKeyDown, ReadsOnlyTheSignBit) {
    struct Case {
        std::uint16_t raw;
        Boolean down;
    };
    const Case cases[] = {{0x8000, kTrue},  {0x8001, kTrue},  {0xFFFF, kTrue},  {0xC000, kTrue},
                          {0x0001, kFalse}, {0x7FFF, kFalse}, {0x4000, kFalse}, {0x0000, kFalse}};
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.keyStates[kVirtualKeyF9] = static_cast<std::int16_t>(c.raw);
        platform.keyStates[kVirtualKeyF9 + 1] = static_cast<std::int16_t>(0x8000);
        EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), c.down) << std::hex << c.raw;
        EXPECT_EQ(platform.log, std::vector<std::string>{kKeyQuery});
    }
}

TEST(IsKeyDown, UnreadableKeyIsUp) {
    FakePlatform platform;
    platform.SetKeyDown(kVirtualKeyF9, true);
    platform.FailNext(Op::GetAsyncKeyState);
    EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), kFalse);
    EXPECT_EQ(IsKeyDown(platform, kVirtualKeyF9), kTrue);
}

}  // namespace
}  // namespace palvex
