// A game with higher rights than the tool's: found from its process's token
// once per game window, or from a refused CloseWindow at a press; the tool
// then flashes its button instead of half a press, asks once per game window
// whether to restart itself with administrator rights (at once at start-up,
// otherwise when its window comes back), and restarts on Yes. A game within
// reach gets the calls it always got.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"
#include "tests/fake/tool_calls.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
using fake::PressF9;
using fake::StartedTool;
namespace Logged = fake::Logged;

const std::string kQuestion = fake::calls::RestartQuestion();

constexpr std::int64_t kAfterPressMs = 600;  // past the lock-out of a press that hid the game

int Questions(const FakePlatform& p) {
    return static_cast<int>(std::count(p.log.begin(), p.log.end(), kQuestion));
}

struct Game {
    bool elevated = false;
    bool tokenUnreadable = false;
};

// The tool started with no game; then the game comes up and the watcher sees it.
WindowHandle GameComesUp(StartedTool& tool, Game game) {
    tool.Load();
    tool.platform.Advance(1000);  // the watcher's first look: no game
    const WindowHandle window = tool.platform.AddWindow("CrossFire");
    tool.platform.Window(window).elevated = game.elevated;
    tool.platform.Window(window).tokenUnreadable = game.tokenUnreadable;
    tool.platform.Advance(1000);
    return window;
}

// What a press does beside each kind of game, known from its token or learnt
// at the press itself.
TEST(GameRights, PressBesideEachKindOfGame) {
    struct Case {
        const char* name;
        Game game;
        bool toolElevated;
        bool acts;     // the press minimizes the game and switches the display
        int flashes;   // after the watcher's look and the press
        bool refused;  // CloseWindow refused: learnt at the press
    };
    const Case cases[] = {
        {"within reach", {}, false, true, 0, false},
        {"elevated", {true, false}, false, false, 2, false},
        {"elevated, the tool too", {true, false}, true, true, 0, false},
        {"token unreadable", {false, true}, false, true, 0, false},
        {"elevated, token unreadable", {true, true}, false, false, 1, true},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.toolElevated = c.toolElevated;
        const WindowHandle game = GameComesUp(tool, c.game);
        FakePlatform& p = tool.platform;
        const std::size_t mark = p.log.size();
        PressF9(p, kAfterPressMs);
        const std::vector<std::string> press(p.log.begin() + static_cast<std::ptrdiff_t>(mark),
                                             p.log.end());

        EXPECT_EQ(p.displayChanges.empty(), !c.acts) << c.name;
        EXPECT_EQ(p.Window(game).state == WindowState::Minimized, c.acts) << c.name;
        EXPECT_EQ(tool.State().gameInFront, c.acts ? kFalse : kTrue) << c.name;
        EXPECT_EQ(p.flashes, c.flashes) << c.name;
        EXPECT_EQ(p.CountOf(Op::RightsOfWindowProcess), 1) << c.name;
        EXPECT_EQ(std::count(press.begin(), press.end(), Logged::GetLastError()), c.refused ? 1 : 0)
            << c.name;
        EXPECT_EQ(Questions(p), 0) << c.name << ": asked over the game";
        if (!c.acts) {
            EXPECT_EQ(p.mouseClicks, 0) << c.name;
            // Known now: the next press flashes again and gives no command at all.
            const int closes = p.CountOf(Op::CloseWindow);
            PressF9(p, kAfterPressMs);
            EXPECT_EQ(p.CountOf(Op::CloseWindow), closes) << c.name;
            EXPECT_EQ(p.flashes, c.flashes + 1) << c.name;
            EXPECT_TRUE(p.displayChanges.empty()) << c.name;
        }
    }
}

// Beside a game within reach the press makes exactly the calls it makes
// without the rights check, and the watcher reads the rights once per window.
TEST(GameRights, GameWithinReachSeesNoNewCall) {
    StartedTool tool;
    GameComesUp(tool, {});
    FakePlatform& p = tool.platform;
    const std::size_t mark = p.log.size();
    PressF9(p, kAfterPressMs);
    PressF9(p, kAfterPressMs);
    p.Advance(5000);
    for (auto it = p.log.begin() + static_cast<std::ptrdiff_t>(mark); it != p.log.end(); ++it) {
        for (Op op : {Op::RightsOfWindowProcess, Op::GetLastError, Op::FlashForm,
                      Op::FormWindowState, Op::RestartElevated}) {
            EXPECT_FALSE(Logged::IsCallTo(*it, op)) << *it;
        }
    }
    // A new game window is read again.
    p.RemoveWindow(tool.State().gameWindow);
    p.Advance(1000);
    p.AddWindow("CrossFire");
    p.Advance(2000);
    EXPECT_EQ(p.CountOf(Op::RightsOfWindowProcess), 2);
}

// Found by the watcher after start-up: no question over the game, but a flash;
// the question when the window comes back, once; No is kept until the game's
// window has gone, and the next game window is asked about again.
TEST(GameRights, QuestionWhenTheWindowComesBackOncePerGameWindow) {
    StartedTool tool;
    const WindowHandle game = GameComesUp(tool, {true, false});
    FakePlatform& p = tool.platform;
    EXPECT_EQ(p.formState, WindowState::Minimized);
    EXPECT_EQ(p.flashes, 1);
    EXPECT_EQ(Questions(p), 0);

    p.messageBoxAnswers.push_back(Answer::No);
    p.RestoreFormFromOutside();
    p.Advance(100);
    EXPECT_EQ(Questions(p), 1);
    EXPECT_EQ(p.messageBoxes.back().buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(p.CountOf(Op::RestartElevated), 0);

    p.SetFormWindowState(WindowState::Minimized);
    p.RestoreFormFromOutside();
    p.Advance(100);
    EXPECT_EQ(Questions(p), 1) << "No is kept for this game window";

    p.RemoveWindow(game);
    p.Advance(1000);
    const WindowHandle next = p.AddWindow("CrossFire");
    p.Window(next).elevated = true;
    p.Advance(1000);
    p.RestoreFormFromOutside();
    p.Advance(100);
    EXPECT_EQ(Questions(p), 2);
}

// With the game already up at start-up, the tool asks at once; Yes restarts it
// elevated and this copy ends; a declined prompt or a failed start leave it
// running as before, the question not asked again for that game.
TEST(GameRights, QuestionAtStartUpAndEachAnswer) {
    struct Case {
        const char* name;
        Answer answer;
        bool decline;
        bool startFails;
        bool ends;
    };
    const Case cases[] = {
        {"Yes", Answer::Yes, false, false, true},
        {"No", Answer::No, false, false, false},
        {"Yes, prompt declined", Answer::Yes, true, false, false},
        {"Yes, start failed", Answer::Yes, false, true, false},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        FakePlatform& p = tool.platform;
        const WindowHandle game = p.AddWindow("CrossFire");
        p.Window(game).elevated = true;
        p.messageBoxAnswers.push_back(c.answer);
        p.declineElevation = c.decline;
        if (c.startFails) p.FailCall(Logged::RestartElevated());
        tool.Load();
        p.Advance(1000);

        EXPECT_EQ(Questions(p), 1) << c.name;
        EXPECT_EQ(p.flashes, 0) << c.name;
        EXPECT_EQ(p.CountOf(Op::RestartElevated), c.answer == Answer::Yes ? 1 : 0) << c.name;
        EXPECT_EQ(p.ended, c.ends) << c.name;
        EXPECT_EQ(p.restarts, c.ends ? 1 : 0) << c.name;
        if (c.ends) {
            EXPECT_EQ(p.log.back(), Logged::EndProgram()) << c.name;
            continue;
        }
        // Still the tool beside the game: a press flashes, the window coming back asks nothing.
        PressF9(p, kAfterPressMs);
        EXPECT_EQ(p.flashes, 1) << c.name;
        p.RestoreFormFromOutside();
        p.Advance(100);
        EXPECT_EQ(Questions(p), 1) << c.name;
    }
}

// Learnt at a press, the question comes when the window is next brought back.
TEST(GameRights, RefusedPressAsksWhenTheWindowComesBack) {
    StartedTool tool;
    GameComesUp(tool, {true, true});
    FakePlatform& p = tool.platform;
    p.RestoreFormFromOutside();
    p.Advance(100);
    EXPECT_EQ(Questions(p), 0) << "nothing known yet";
    p.SetFormWindowState(WindowState::Minimized);
    PressF9(p, kAfterPressMs);
    EXPECT_EQ(Questions(p), 0);
    p.RestoreFormFromOutside();
    p.Advance(100);
    EXPECT_EQ(Questions(p), 1);
}

// Modal as the close question: while it is open the ticks go on, a close
// request is cancelled without a second question, and a press beside the game
// flashes.
TEST(GameRights, QuestionIsModalAsTheCloseQuestion) {
    StartedTool tool;
    FakePlatform& p = tool.platform;
    p.Window(p.AddWindow("CrossFire")).elevated = true;
    p.messageBoxOpenMs.push_back(3000);
    p.At(1500, [&] { EXPECT_FALSE(p.RequestClose()); });
    p.At(1600, [&] { p.SetKeyDown(kVirtualKeyF9, true); });
    p.At(1800, [&] { p.SetKeyDown(kVirtualKeyF9, false); });
    tool.Load();
    p.Advance(5000);

    ASSERT_EQ(p.messageBoxes.size(), 1u);
    EXPECT_EQ(p.messageBoxes[0].answeredAt, 4000);  // the request and the press came inside it
    EXPECT_EQ(Questions(p), 1);
    EXPECT_FALSE(p.ended);
    EXPECT_GE(p.flashes, 1);
    EXPECT_TRUE(p.displayChanges.empty());
    EXPECT_GT(p.CountOf(Op::GetAsyncKeyState), 30);  // the poll went on inside the box
}

}  // namespace
}  // namespace palvex
