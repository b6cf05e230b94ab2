// The fake's own rules, which every timing test of the tool relies on: when a
// timer ticks after it is enabled, when a resize is raised, and what happens
// while a message box is open.
#include "tests/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace palvex {
namespace {

using fake::FakePlatform;
using Events = std::vector<std::string>;

// A form that writes down each event it is given, with the time, and runs the
// test's reaction to it.
class Recorder final : public FormEvents {
public:
    explicit Recorder(FakePlatform& platform) : platform_(platform) { platform.Attach(*this); }

    void OnLoad() override { Note("load"); }
    void OnResize() override { Note("resize"); }
    void OnCloseRequest(bool& cancel) override {
        Note("close");
        if (onClose) onClose(cancel);
    }
    void OnClick(ControlId control) override {
        Note(fake::NameOf(control));
        if (onClick) onClick();
    }
    void OnTimer(TimerId timer) override {
        Note(fake::NameOf(timer));
        if (onTimer) onTimer(timer);
    }
    void OnDpiChanged(NormalSize normal) override {
        std::ostringstream size;
        size << "dpi " << normal.width << "x" << normal.height;
        Note(size.str());
    }

    void Note(const std::string& what) {
        events.push_back(what + "@" + std::to_string(platform_.Now()));
    }

    Events events;
    std::function<void(bool&)> onClose;
    std::function<void()> onClick;
    std::function<void(TimerId)> onTimer;

private:
    FakePlatform& platform_;
};

// Every timer stopped, so that a test hears only the ones it starts.
void StopAllTimers(FakePlatform& platform) {
    for (auto& [id, timer] : platform.timers) timer.enabled = false;
}

Answer AskYesNo(FakePlatform& platform) {
    return platform.ShowMessageBox("?", "t", MessageBoxButtons::YesNo, MessageBoxIcon::None);
}

const char* NameOf(Answer answer) {
    return answer == Answer::Yes ? "Yes" : answer == Answer::No ? "No" : "Ok";
}

TEST(FakeTimers, EnablingAStoppedTimerStartsAFullInterval) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.At(130, [&] { p.SetTimerEnabled(TimerId::Timer2, true); });
    p.At(1200, [&] { p.SetTimerEnabled(TimerId::Timer2, false); });
    p.At(1450, [&] { p.SetTimerEnabled(TimerId::Timer2, true); });
    p.Advance(2000);
    EXPECT_EQ(form.events, (Events{"Timer2@630", "Timer2@1130", "Timer2@1950"}));
}

TEST(FakeTimers, EnablingARunningTimerKeepsItsPhase) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.timers.at(TimerId::Timer4).enabled = true;  // as at start: due at 1000
    p.At(1500, [&] { p.SetTimerEnabled(TimerId::Timer4, true); });
    p.Advance(3000);
    EXPECT_EQ(form.events, (Events{"Timer4@1000", "Timer4@2000", "Timer4@3000"}));
}

TEST(FakeTimers, DueTogetherTheScheduledActionComesFirstThenTheLowerTimer) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.timers.at(TimerId::Timer5).enabled = true;
    p.timers.at(TimerId::Timer4).enabled = true;
    p.At(1000, [&] { form.Note("action"); });
    p.Advance(1000);
    EXPECT_EQ(form.events, (Events{"action@1000", "Timer4@1000", "Timer5@1000"}));
}

TEST(FakeClock, ActionScheduledInThePastRunsNowAndTheClockNeverGoesBack) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.Advance(500);
    p.At(200, [&] { form.Note("late"); });
    p.Advance(1);
    EXPECT_EQ(form.events, (Events{"late@500"}));
    EXPECT_EQ(p.Now(), 501);
}

// The size lock depends on it: the resize it causes runs before its own call returns.
TEST(FakeResize, RaisedInsideTheCallThatCausedIt) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> change;
        bool raises;
    };
    const Case cases[] = {
        {"minimized", [](FakePlatform& p) { p.SetFormWindowState(WindowState::Minimized); }, true},
        {"maximized", [](FakePlatform& p) { p.SetFormWindowState(WindowState::Maximized); }, true},
        {"the state it has", [](FakePlatform& p) { p.SetFormWindowState(WindowState::Normal); },
         false},
        {"another width", [](FakePlatform& p) { p.SetFormBound(Bound::Width, 7000); }, true},
        {"another height", [](FakePlatform& p) { p.SetFormBound(Bound::Height, 3974.5f); }, true},
        {"the width it has", [](FakePlatform& p) { p.SetFormBound(Bound::Width, 6015); }, false},
        {"moved", [](FakePlatform& p) { p.SetFormBound(Bound::Left, 10); }, false},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        Recorder form(p);
        form.onClick = [&] {
            c.change(p);
            form.Note("returned");
        };
        p.Click(ControlId::Command3);
        const Events raised{"Command3@0", "resize@0", "returned@0"};
        const Events none{"Command3@0", "returned@0"};
        EXPECT_EQ(form.events, c.raises ? raised : none) << c.name;
        EXPECT_EQ(p.resizeEventsRaised, c.raises ? 1 : 0) << c.name;
    }
}

TEST(FakeMessageBox, WithoutAnOpenTimeItIsAnsweredAtOnce) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.timers.at(TimerId::Timer1) = {100, true, 0};  // due now
    p.messageBoxAnswers = {Answer::Yes};

    EXPECT_EQ(AskYesNo(p), Answer::Yes);
    EXPECT_EQ(AskYesNo(p), Answer::No) << "a Yes/No box with no answer queued";
    EXPECT_EQ(p.ShowMessageBox("!", "t", MessageBoxButtons::Ok, MessageBoxIcon::Error), Answer::Ok);
    EXPECT_TRUE(form.events.empty()) << "nothing is delivered inside the call";
    EXPECT_EQ(p.Now(), 0);
    ASSERT_EQ(p.messageBoxes.size(), 3u);
    EXPECT_EQ(p.messageBoxes[0].answeredAt, 0);
}

// A question open from 250 ms to 600 ms: what falls due in between arrives
// inside the call, in time order, with the key state the scheduled actions
// set; a click does not get through; what falls due at 600 comes after the
// answer.
TEST(FakeMessageBox, WhileOpenTheClockRunsInsideTheCall) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.timers.at(TimerId::Timer1).enabled = true;
    p.messageBoxAnswers = {Answer::Yes};
    p.messageBoxOpenMs = {350};
    form.onTimer = [&](TimerId) {
        if (p.GetAsyncKeyState(kVirtualKeyF9) < 0) form.Note("F9 down");
    };
    form.onClose = [&](bool& cancel) {
        if (p.OpenMessageBoxes() > 0) {
            form.Note("a box is open");
            cancel = true;
            return;
        }
        form.Note(std::string("answered ") + NameOf(AskYesNo(p)));
    };
    p.At(250, [&] { p.RequestClose(); });
    p.At(300, [&] { p.SetKeyDown(kVirtualKeyF9, true); });
    p.At(350, [&] { p.Click(ControlId::Command3); });
    p.At(450, [&] { EXPECT_FALSE(p.RequestClose()); });
    p.At(550, [&] { p.SetKeyDown(kVirtualKeyF9, false); });
    p.Advance(700);

    EXPECT_EQ(form.events,
              (Events{"Timer1@100", "Timer1@200", "close@250", "Timer1@300", "F9 down@300",
                      "Timer1@400", "F9 down@400", "close@450", "a box is open@450", "Timer1@500",
                      "F9 down@500", "answered Yes@600", "Timer1@600", "Timer1@700"}));
    ASSERT_EQ(p.messageBoxes.size(), 1u);
    EXPECT_EQ(p.messageBoxes[0].shownAt, 250);
    EXPECT_EQ(p.messageBoxes[0].answeredAt, 600);
    EXPECT_EQ(p.messageBoxes[0].answer, Answer::Yes);
    EXPECT_EQ(p.OpenMessageBoxes(), 0);
}

TEST(FakeMessageBox, OneOpenedInsideAnotherIsAnsweredFirst) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.messageBoxAnswers = {Answer::No, Answer::Yes};
    p.messageBoxOpenMs = {1000, 1500};
    p.At(200, [&] { form.Note(std::string("inner ") + NameOf(AskYesNo(p))); });
    form.Note(std::string("outer ") + NameOf(AskYesNo(p)));

    EXPECT_EQ(form.events, (Events{"inner Yes@1700", "outer No@1700"}));
}

TEST(FakeMessageBox, EndingTheProgramWhileItIsOpenEndsEverything) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.timers.at(TimerId::Timer1).enabled = true;
    p.messageBoxOpenMs = {1000};
    form.onClose = [&](bool&) {
        (void)AskYesNo(p);
        form.Note("the question went on");
    };
    form.onTimer = [&](TimerId) {
        if (p.Now() == 300) p.EndProgram();
    };
    EXPECT_TRUE(p.RequestClose());
    p.Advance(2000);

    EXPECT_EQ(form.events, (Events{"close@0", "Timer1@100", "Timer1@200", "Timer1@300"}));
    EXPECT_TRUE(p.ended);
    EXPECT_EQ(p.OpenMessageBoxes(), 0);
    EXPECT_EQ(p.messageBoxes.at(0).answeredAt, -1);
}

// A DPI change keeps the window's place in pixels, its client area in twips
// (5775 x 3390) and its 16 x 39 pixel frame: 6015 x 3975 twips at 96 dpi are
// 5775 + 160 by 3390 + 390 at 144. The screen's twips follow; the form hears
// the normal size in whatever state the window is, and a change to the DPI
// it already has raises nothing.
TEST(FakeDpi, KeepsClientTwipsAndFramePixelsAndTellsTheForm) {
    FakePlatform p;
    Recorder form(p);
    p.SetFormWindowState(WindowState::Minimized);
    p.ChangeDpi(144);
    p.ChangeDpi(144);
    EXPECT_EQ(form.events, (Events{"resize@0", "dpi 5935x3780@0"}));
    EXPECT_EQ(p.twipsPerPixelX, 10);
    EXPECT_EQ(p.screenWidth, 10240);
    EXPECT_EQ(p.screenHeight, 7680);
    EXPECT_EQ(p.formBounds.left, 2000);
    EXPECT_EQ(p.formBounds.width, 5935);
    EXPECT_EQ(p.formBounds.height, 3780);
    // Minimized, its bounds are the icon's: the normal ones come back with it.
    EXPECT_EQ(p.FormBound(Bound::Width), 1600);
    EXPECT_EQ(p.FormBound(Bound::Left), -320000);
    p.RestoreFormFromOutside();
    EXPECT_EQ(p.FormBound(Bound::Width), 5935);
}

TEST(FakeDpi, ADisplaySizeWithAnotherDpiChangesItInsideTheModeChange) {
    FakePlatform p;
    Recorder form(p);
    StopAllTimers(p);
    p.dpiAtDisplaySize = {{800, 600, 96}, {1024, 768, 144}};
    p.twipsPerPixelX = p.twipsPerPixelY = 10;
    p.formBounds = {2000, 1300, 5935, 3780};
    DEVMODEA mode = fake::DisplayModeOf(800, 600);
    mode.dmFields = kDmPelsWidth | kDmPelsHeight;
    form.onTimer = [&](TimerId) { p.ChangeDisplaySettingsA(mode, 0); };
    p.SetTimerEnabled(TimerId::Timer1, true);
    p.Advance(100);
    EXPECT_EQ(form.events, (Events{"Timer1@100", "dpi 6015x3975@100"}));
    EXPECT_EQ(p.screenWidth, 12000);
    EXPECT_EQ(p.formBounds.left, 3000);
}

// A hung window takes no show command until it wakes, then each in the order
// given; a synchronous one is counted as a wait of the caller's. Windows calls a
// window hung after 5 s without a message; the fake's is hung at once.
TEST(FakeHungWindow, TakesItsShowCommandsWhenItWakesAndCountsTheWaits) {
    FakePlatform platform;
    const WindowHandle game = platform.AddWindow("CrossFire");
    EXPECT_EQ(platform.IsHungAppWindow(game), 0);
    platform.HangWindow(game);
    EXPECT_EQ(platform.IsHungAppWindow(game), 1);
    EXPECT_EQ(platform.IsHungAppWindow(0x4242), 0) << "no such window";

    platform.ShowWindowAsync(game, ShowCommand::Minimized);
    platform.ShowWindow(game, ShowCommand::Maximized);
    EXPECT_EQ(platform.Window(game).state, WindowState::Normal);
    EXPECT_EQ(platform.callsWaitingOnHungWindows, 1);
    platform.CloseWindow(game);
    EXPECT_EQ(platform.Window(game).callsWaitingOnIt, 2);
    EXPECT_EQ(platform.Window(game).queuedShowCommands.size(), 3u);

    // Maximized, then minimized last: the window ends minimized and not active.
    platform.WakeWindow(game);
    EXPECT_EQ(platform.IsHungAppWindow(game), 0);
    EXPECT_EQ(platform.Window(game).state, WindowState::Minimized);
    EXPECT_EQ(platform.activeWindow, 0u);
    EXPECT_TRUE(platform.Window(game).queuedShowCommands.empty());

    // Answering, it takes a posted command at once.
    platform.ShowWindowAsync(game, ShowCommand::Maximized);
    EXPECT_EQ(platform.Window(game).state, WindowState::Maximized);
    EXPECT_EQ(platform.activeWindow, game);
    EXPECT_EQ(platform.callsWaitingOnHungWindows, 2);
}

}  // namespace
}  // namespace palvex
