// The tool while its close question, or the program-wide handler's report of
// a failure, is open. The box's own message loop goes on delivering timer
// ticks and close requests to the window: the game comes first, so F9 and the
// watcher keep working under the question; a further close request (or logoff
// query) is cancelled and the open question decides; once a failure is being
// reported, no handler acts any more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
using fake::StartedTool;
using Calls = std::vector<std::string>;
namespace Logged = fake::Logged;

// The player asks to close at `at` ms; the question stays open for `openMs`
// and is answered `answer`.
void AskToCloseAt(FakePlatform& p, std::int64_t at, std::int64_t openMs, Answer answer) {
    p.messageBoxAnswers.push_back(answer);
    p.messageBoxOpenMs.push_back(openMs);
    p.At(at, [&p] { p.RequestClose(); });
}

void PressF9At(FakePlatform& p, std::int64_t at) {
    p.At(at, [&p] { p.SetKeyDown(kVirtualKeyF9, true); });
    p.At(at + 150, [&p] { p.SetKeyDown(kVirtualKeyF9, false); });
}

TEST(WhileTheQuestionIsOpen, F9AndTheWatcherKeepWorking) {
    StartedTool tool;
    FakePlatform& p = tool.platform;
    p.displayModes = {fake::DisplayModeOf(1024, 768), fake::DisplayModeOf(800, 600)};
    tool.Start();
    AskToCloseAt(p, 100, 6000, Answer::No);  // open from 100 to 6100 ms
    WindowHandle game = 0;
    p.At(600, [&] { game = p.AddWindow("CrossFire"); });
    PressF9At(p, 1250);  // seen at 1300: minimized, the click at 1800
    PressF9At(p, 2550);  // seen at 2600: shown at 800 x 600, clicked at once
    std::vector<WindowState> gameStates;
    p.At(1350, [&] { gameStates.push_back(p.Window(game).state); });
    p.At(2650, [&] { gameStates.push_back(p.Window(game).state); });
    p.At(3500, [&] { p.RemoveWindow(game); });  // Timer5 sees it gone at 4000
    p.At(4500, [&] { p.RestoreFormFromOutside(); });
    p.At(4600, [&] { game = p.AddWindow("CrossFire"); });  // Timer4 minimizes at 5000
    p.Advance(7000);

    EXPECT_EQ(gameStates, (std::vector{WindowState::Minimized, WindowState::Maximized}));
    EXPECT_EQ(p.CallsTo(Op::ChangeDisplaySettingsA),
              (Calls{Logged::ChangeDisplaySettingsA(1024, 768, 0),
                     Logged::ChangeDisplaySettingsA(800, 600, 0)}));
    EXPECT_EQ(p.mouseClicks, 2);
    EXPECT_EQ(p.formState, WindowState::Minimized) << "the watcher minimized the tool again";
    EXPECT_TRUE(p.timers.at(TimerId::Timer5).enabled);
    EXPECT_FALSE(p.timers.at(TimerId::Timer4).enabled);

    ASSERT_EQ(p.messageBoxes.size(), 1u);
    EXPECT_EQ(p.messageBoxes[0].answeredAt, 6100);
    EXPECT_FALSE(p.ended);
}

// The taskbar's close and a logoff query both reach the form as close requests.
TEST(WhileTheQuestionIsOpen, AFurtherRequestIsCancelledAndTheOpenQuestionDecides) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        const char* name = answer == Answer::Yes ? "answered Yes" : "answered No";
        StartedTool tool;
        FakePlatform& p = tool.platform;
        tool.Start();
        AskToCloseAt(p, 100, 3000, answer);
        p.messageBoxAnswers.push_back(Answer::Yes);  // for a question that must not come
        std::vector<std::int64_t> cancelledAt;
        for (const std::int64_t at : {1000, 1000, 2500}) {
            p.At(at, [&] {
                if (!p.RequestClose()) cancelledAt.push_back(p.Now());
            });
        }
        p.Advance(5000);

        ASSERT_EQ(p.CountOf(Op::ShowMessageBox), 1) << name;
        EXPECT_EQ(cancelledAt, (std::vector<std::int64_t>{1000, 1000, 2500})) << name;
        EXPECT_EQ(p.messageBoxes.at(0).answeredAt, 3100) << name;
        EXPECT_EQ(p.ended, answer == Answer::Yes) << name;
        EXPECT_EQ(p.CountOf(Op::EndProgram), answer == Answer::Yes ? 1 : 0) << name;
        if (answer == Answer::Yes) {
            EXPECT_EQ(p.log.back(), Logged::EndProgram()) << name;
        } else {
            p.messageBoxAnswers = {Answer::No};
            EXPECT_FALSE(p.RequestClose()) << name;
            EXPECT_EQ(p.CountOf(Op::ShowMessageBox), 2) << name << ": the next request asks again";
        }
    }
}

// The report stays open for 3 s; meanwhile F9 is pressed with the game up, the
// window is resized and restored, the player asks to close, and every timer
// falls due. None of it reaches a handler, and the report ends the program.
TEST(WhileTheFailureIsReported, NoHandlerActs) {
    const fake::FailingHandler cases[] = {
        {"Timer4", Op::FindWindowA, [](FakePlatform& p) { p.Advance(1000); }},
        {"Command3", Op::SetFormWindowState,
         [](FakePlatform& p) { p.At(1000, [&p] { p.Click(ControlId::Command3); }); }},
        {"the close question", Op::ShowMessageBox,
         [](FakePlatform& p) { p.At(1000, [&p] { p.RequestClose(); }); }},
    };
    for (const fake::FailingHandler& c : cases) {
        StartedTool tool;
        FakePlatform& p = tool.platform;
        tool.Start({TimerId::Timer1, TimerId::Timer4, TimerId::Timer5});
        p.timers.at(TimerId::Timer4) = {1000, true, 1000};
        p.At(999, [&] {
            p.timers.at(TimerId::Timer1) = {100, true, 1100};
            p.AddWindow("CrossFire");
            p.FailNext(c.failing);
        });
        p.messageBoxOpenMs = {3000};
        PressF9At(p, 1500);
        p.At(2000, [&] { p.ResizeFormFromOutside(Bound::Width, 7000); });
        p.At(2200, [&] { EXPECT_FALSE(p.RequestClose()) << c.name; });
        c.trigger(p);
        p.Advance(200000);

        EXPECT_EQ(p.log.size(), 3u) << c.name << ":\n" << testing::PrintToString(p.log);
        EXPECT_TRUE(fake::EndedAfterReporting(p, c.failing)) << c.name;
        ASSERT_EQ(p.messageBoxes.size(), 1u) << c.name;
        EXPECT_EQ(p.messageBoxes[0].answeredAt, 4000) << c.name;
    }
}

// A tick that fails under the question is reported in a box of its own; while
// that is open nothing acts, and the end it brings is the only one: the
// question that was waiting acts no more.
TEST(WhileTheQuestionIsOpen, AFailureElsewhereIsReportedAndEndsTheProgram) {
    StartedTool tool;
    FakePlatform& p = tool.platform;
    tool.Start({TimerId::Timer1, TimerId::Timer5});
    p.AddWindow("CrossFire");
    p.messageBoxAnswers = {Answer::Yes};
    p.messageBoxOpenMs = {5000, 2000};  // the question, then the report
    p.At(100, [&] { p.RequestClose(); });
    p.At(950, [&] {
        p.timers.at(TimerId::Timer1) = {100, true, 1100};
        p.FailNext(Op::FindWindowA);  // Timer4's, at 1000
    });
    PressF9At(p, 1200);
    p.Advance(10000);

    ASSERT_EQ(p.log.size(), 4u) << testing::PrintToString(p.log);
    EXPECT_EQ(p.CallsTo(Op::ShowMessageBox).size(), 2u);
    EXPECT_EQ(p.log.back(), Logged::EndProgram());
    EXPECT_EQ(p.CountOf(Op::EndProgram), 1);
    ASSERT_EQ(p.messageBoxes.size(), 2u);
    EXPECT_EQ(p.messageBoxes[1].shownAt, 1000);
    EXPECT_EQ(p.messageBoxes[0].answeredAt, -1) << "the question is never answered";
}

}  // namespace
}  // namespace palvex
