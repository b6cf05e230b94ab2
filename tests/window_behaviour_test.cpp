// Form1 looking after itself: the size lock, the centring, the close question,
// the minimize button, the website link, and the program-wide handler for the
// handlers that guard nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/form1_design.h"
#include "main/library_failure.h"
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
using Calls = std::vector<std::string>;

const std::string kCloseQuestion = fake::calls::CloseQuestion();
const std::string kMinimize = fake::calls::MinimizeTheTool();

// The size lock's and the centring's changes, failed where the window refused them.
std::string Set(Bound bound, float twips) {
    return Logged::SetFormBound(bound, twips);
}
std::string Refused(Bound bound, float twips) {
    return Logged::Failed(Logged::SetFormBound(bound, twips));
}
const std::string kWidthBack = Set(Bound::Width, 6015);
const std::string kHeightBack = Set(Bound::Height, 3975);

// The fake's tool window is 6015 x 3975 twips at (3000, 2000) until a test says otherwise.

// The F9 poll is another handler's business; its calls stay out of the log.
void StartWithoutTheF9Poll(StartedTool& tool) {
    tool.Start({TimerId::Timer1});
}

// The player drags both borders, then the window framework raises one resize.
void ResizeFromOutside(FakePlatform& platform, float width, float height) {
    platform.formBounds.width = width;
    platform.ResizeFormFromOutside(Bound::Height, height);
}

std::vector<std::string> LogSince(const FakePlatform& platform, std::size_t mark) {
    return {platform.log.begin() + static_cast<std::ptrdiff_t>(mark), platform.log.end()};
}

TEST(SizeLock, PutsTheWidthBackThenTheHeightEachOnce) {
    struct Case {
        const char* name;
        float width, height;
        Calls changes;
    };
    const Case cases[] = {
        {"wider", 7000, 3975, {kWidthBack}},
        {"shorter", 6015, 3000, {kHeightBack}},
        {"both", 5000, 4500, {kWidthBack, kHeightBack}},
        {"a fraction of a twip", 6015.25f, 3974.5f, {kWidthBack, kHeightBack}},
        {"unchanged", 6015, 3975, {}},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWithoutTheF9Poll(tool);
        ResizeFromOutside(tool.platform, c.width, c.height);

        EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound), c.changes) << c.name;
        EXPECT_EQ(tool.platform.formBounds.width, 6015) << c.name;
        EXPECT_EQ(tool.platform.formBounds.height, 3975) << c.name;
        // Each change raised the event again inside the call, and those runs changed nothing more.
        EXPECT_EQ(tool.platform.resizeEventsRaised, 1 + static_cast<int>(c.changes.size()))
            << c.name;
    }
}

// The width step failing does not stop the height step; the resize that the
// height change raises then puts the width back.
TEST(SizeLock, FailingStepIsSkippedAlone) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> breakIt;
        Calls changes;
    };
    const Case cases[] = {
        {"width read",
         [](FakePlatform& p) { p.FailNext(Op::FormBound); },
         {kHeightBack, kWidthBack}},
        {"width change",
         [](FakePlatform& p) { p.FailNext(Op::SetFormBound); },
         {Refused(Bound::Width, 6015), kHeightBack, kWidthBack}},
        // The run raised by the width change fails its height step; the outer
        // run's height step still comes and puts it back.
        {"height change",
         [](FakePlatform& p) { p.FailOnCall(Op::SetFormBound, 2); },
         {kWidthBack, Refused(Bound::Height, 3975), kHeightBack}},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWithoutTheF9Poll(tool);
        c.breakIt(tool.platform);
        ResizeFromOutside(tool.platform, 7000, 5000);

        EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound), c.changes) << c.name;
        EXPECT_EQ(tool.platform.formBounds.width, 6015) << c.name;
        EXPECT_EQ(tool.platform.formBounds.height, 3975) << c.name;
        EXPECT_TRUE(tool.platform.messageBoxes.empty()) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

TEST(SizeLock, RefusedWhileMinimizedAndAppliedOnRestore) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    // Minimized, the window answers its icon's bounds, so the lock asks and is refused.
    tool.platform.Click(ControlId::Command3);
    const Calls refused{Refused(Bound::Width, 6015), Refused(Bound::Height, 3975)};
    ASSERT_EQ(tool.platform.CallsTo(Op::SetFormBound), refused);
    tool.platform.log.clear();

    ResizeFromOutside(tool.platform, 7000,
                      5000);  // the frame's metrics change while it is minimized
    EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound), refused);
    EXPECT_EQ(tool.platform.formBounds.width, 7000);

    tool.platform.RestoreFormFromOutside();
    EXPECT_EQ(tool.platform.formBounds.width, 6015);
    EXPECT_EQ(tool.platform.formBounds.height, 3975);
    EXPECT_TRUE(tool.platform.messageBoxes.empty());
}

// Before start-up the saved size is still zero: a lock then would shrink the window.
TEST(SizeLock, IgnoresAResizeBeforeStartUp) {
    StartedTool tool;
    tool.platform.ResizeFormFromOutside(Bound::Width, 7000);

    EXPECT_TRUE(tool.platform.log.empty());
    EXPECT_EQ(tool.platform.formBounds.width, 7000);
}

// A DPI change in each state the window can be in. The fake keeps the
// window's client area in twips and its frame in pixels, as under Wine: the
// 6015 x 3975 twips window at 96 dpi is 5935 x 3780 at 144. Once the window
// is normal again it has that size, the size lock keeps it against a drag,
// and the next centring puts it in the middle of the screen in the new twips.
void ExpectTheNewSizeKept(StartedTool& tool, float width, float height) {
    FakePlatform& p = tool.platform;
    p.RestoreFormFromOutside();
    EXPECT_EQ(p.formBounds.width, width);
    EXPECT_EQ(p.formBounds.height, height);
    EXPECT_EQ(tool.State().savedFormWidth, width);
    EXPECT_EQ(tool.State().savedFormHeight, height);
    ResizeFromOutside(p, 7000, 5000);
    EXPECT_EQ(p.formBounds.width, width);
    EXPECT_EQ(p.formBounds.height, height);
    p.timers.at(TimerId::Timer3) = {60000, true, p.Now() + 1};  // a centring due now
    p.Advance(1);
    EXPECT_EQ(p.formBounds.left, (p.screenWidth - width) / 2);
    EXPECT_EQ(p.formBounds.top, (p.screenHeight - height) / 2);
    EXPECT_TRUE(p.messageBoxes.empty() || p.messageBoxes.back().answeredAt >= 0);
    EXPECT_FALSE(p.ended);
}

constexpr std::int64_t kAfterPressMs = 900;  // past the delayed click after a minimize

TEST(SizeLockAcrossDpi, KeepsTheNormalSizeAtTheNewDpiInEveryState) {
    struct Case {
        const char* name;
        std::function<void(StartedTool&)> changeDpi;
    };
    const Case cases[] = {
        {"normal", [](StartedTool& t) { t.platform.ChangeDpi(144); }},
        // Minimized, the window's bounds are its icon's: the size to keep is
        // the one it comes back with, not the icon's.
        {"minimized by Command3",
         [](StartedTool& t) {
             t.platform.Click(ControlId::Command3);
             t.platform.ChangeDpi(144);
             EXPECT_EQ(t.platform.formState, WindowState::Minimized);
         }},
        {"to 120 and on to 144 while minimized",
         [](StartedTool& t) {
             t.platform.Click(ControlId::Command3);
             t.platform.ChangeDpi(120);
             t.platform.ChangeDpi(144);
         }},
        // The question's own message loop delivers it.
        {"under the close question",
         [](StartedTool& t) {
             FakePlatform& p = t.platform;
             p.messageBoxOpenMs.push_back(3000);
             p.At(p.Now() + 1000, [&p] { p.ChangeDpi(144); });
             EXPECT_FALSE(p.RequestClose());
             EXPECT_EQ(p.dpiChangesRaised, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedTool tool;
        StartWithoutTheF9Poll(tool);
        c.changeDpi(tool);
        EXPECT_EQ(tool.platform.twipsPerPixelX, 10);
        ExpectTheNewSizeKept(tool, 5935, 3780);
    }
}

// On a laptop at 150 % Windows gives the screen 144 dpi at the desktop's
// 1024 x 768 and 96 at 800 x 600, and changes it inside each of the toggle's
// display switches, while the tool window is minimized.
TEST(SizeLockAcrossDpi, ChangedInsideEveryDisplaySwitchWhileMinimized) {
    StartedTool tool;
    FakePlatform& p = tool.platform;
    p.displayModes = {fake::DisplayModeOf(1024, 768), fake::DisplayModeOf(800, 600)};
    p.dpiAtDisplaySize = {{1024, 768, 144}, {800, 600, 96}};
    p.twipsPerPixelX = p.twipsPerPixelY = 10;
    p.screenWidth = 10240;
    p.screenHeight = 7680;
    p.formBounds = {2000, 1300, 5935, 3780};
    tool.Start({TimerId::Timer3});
    p.AddWindow("CrossFire");
    p.Advance(1000);  // the watcher minimizes the tool
    ASSERT_EQ(p.formState, WindowState::Minimized);
    for (int cycle = 0; cycle < 20; ++cycle) {
        PressF9(p, kAfterPressMs);  // hidden: 1024 x 768 at 144
        PressF9(p, kAfterPressMs);  // shown: 800 x 600 at 96
        EXPECT_EQ(tool.State().savedFormWidth, 6015);
        EXPECT_EQ(tool.State().savedFormHeight, 3975);
    }
    PressF9(p, kAfterPressMs);
    EXPECT_EQ(p.dpiChangesRaised, 40);  // not at the first, to the mode it had
    EXPECT_EQ(p.displayWidth, 1024);
    EXPECT_EQ(tool.State().desktopWidthPx, 1024);
    EXPECT_EQ(p.formState, WindowState::Minimized);
    ExpectTheNewSizeKept(tool, 5935, 3780);
}

// Start-up measures the window itself, in whatever DPI it then has.
TEST(SizeLockAcrossDpi, ADpiChangeBeforeStartUpIsMeasuredByIt) {
    StartedTool tool;
    tool.platform.ChangeDpi(144);
    EXPECT_EQ(tool.State().savedFormWidth, 0);
    tool.Load();
    EXPECT_EQ(tool.State().savedFormWidth, 5935);
    EXPECT_EQ(tool.State().savedFormHeight, 3780);
}

// Rounded as at start-up, ties to even; a size that cannot be held as an
// integer leaves the kept one as it was.
TEST(SizeLockAcrossDpi, TheSizeToKeepIsRoundedHalfToEven) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.form.OnDpiChanged({5940.5f, 3690.5f});
    EXPECT_EQ(tool.State().savedFormWidth, 5940);
    EXPECT_EQ(tool.State().savedFormHeight, 3690);
    tool.form.OnDpiChanged({1e10f, 3700});
    EXPECT_EQ(tool.State().savedFormWidth, 5940);
    EXPECT_EQ(tool.State().savedFormHeight, 3700);
    EXPECT_TRUE(tool.platform.log.empty());
}

TEST(Centring, PutsTheWindowInTheMiddleUnroundedAndUnclamped) {
    struct Case {
        const char* name;
        float screenWidth, screenHeight, formWidth, formHeight;
        float left, top;
    };
    const Case cases[] = {
        {"901 wider, 600 higher", 6015 + 901, 3975 + 600, 6015, 3975, 450.5f, 300},
        {"1024 x 768 at 96 dpi", 15360, 11520, 6015, 3975, 4672.5f, 3772.5f},
        {"window larger than the screen", 4000, 3000, 6015, 3975, -1007.5f, -487.5f},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.screenWidth = c.screenWidth;
        tool.platform.screenHeight = c.screenHeight;
        tool.platform.formBounds.width = c.formWidth;
        tool.platform.formBounds.height = c.formHeight;
        StartWithoutTheF9Poll(tool);

        tool.platform.Advance(59999);  // one full interval after start
        EXPECT_TRUE(tool.platform.CallsTo(Op::SetFormBound).empty()) << c.name;

        tool.platform.Advance(1);
        EXPECT_EQ(tool.platform.formBounds.left, c.left) << c.name;
        EXPECT_EQ(tool.platform.formBounds.top, c.top) << c.name;
        EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound).size(), 2u) << c.name;
        EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound),
                  (Calls{Set(Bound::Left, c.left), Set(Bound::Top, c.top)}))
            << c.name << ": Left first";
    }
}

// A display mode switched by the toggle counts at the next tick.
TEST(Centring, ReadsTheScreenAfreshAtEachTick) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.Advance(60000);
    tool.platform.screenWidth = 800 * 15;
    tool.platform.screenHeight = 600 * 15;
    tool.platform.Advance(60000);

    EXPECT_EQ(tool.platform.formBounds.left, 2992.5f);
    EXPECT_EQ(tool.platform.formBounds.top, 2512.5f);
}

TEST(Centring, SkippedWhileMinimizedAndAppliedAtTheNextTickAfterRestore) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.Click(ControlId::Command3);
    tool.platform.log.clear();
    tool.platform.Advance(60000);

    // Minimized, the window answers its icon's bounds: 160 x 28 pixels.
    EXPECT_EQ(tool.platform.CallsTo(Op::SetFormBound),
              (Calls{Refused(Bound::Left, 6480), Refused(Bound::Top, 5550)}));
    EXPECT_EQ(tool.platform.formBounds.left, 3000);
    EXPECT_TRUE(tool.platform.messageBoxes.empty());

    tool.platform.RestoreFormFromOutside();
    tool.platform.Advance(59999);
    EXPECT_EQ(tool.platform.formBounds.left, 3000) << "not at once on restore";
    EXPECT_EQ(tool.platform.formBounds.top, 2000);

    tool.platform.Advance(1);
    EXPECT_EQ(tool.platform.formBounds.left, 4672.5f);
    EXPECT_EQ(tool.platform.formBounds.top, 3772.5f);
}

TEST(Centring, FailingStepIsSkippedAlone) {
    struct Case {
        const char* name;
        Op failing;
        int nth;  // which call of that operation fails
        float left, top;
    };
    const Case cases[] = {
        {"screen width", Op::ScreenWidth, 1, 3000, 3772.5f},
        {"window width", Op::FormBound, 1, 3000, 3772.5f},
        {"left change", Op::SetFormBound, 1, 3000, 3772.5f},
        {"screen height", Op::ScreenHeight, 1, 4672.5f, 2000},
        {"window height", Op::FormBound, 2, 4672.5f, 2000},
        {"top change", Op::SetFormBound, 2, 4672.5f, 2000},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        StartWithoutTheF9Poll(tool);
        tool.platform.FailOnCall(c.failing, c.nth);
        tool.platform.Advance(60000);

        EXPECT_EQ(tool.platform.formBounds.left, c.left) << c.name;
        EXPECT_EQ(tool.platform.formBounds.top, c.top) << c.name;
        EXPECT_TRUE(tool.platform.messageBoxes.empty()) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

TEST(CloseQuestion, NoCancelsTheCloseAndEveryRequestAsksAgain) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.messageBoxAnswers = {Answer::No, Answer::No, Answer::No};
    for (int request = 1; request <= 3; ++request) {
        EXPECT_FALSE(tool.platform.RequestClose()) << "request " << request;
    }

    // Each the same question, and nothing else changed.
    EXPECT_EQ(tool.platform.log, Calls(3, kCloseQuestion));
    EXPECT_EQ(tool.platform.messageBoxes.size(), 3u);

    EXPECT_FALSE(tool.platform.ended);
    tool.platform.Advance(1000);
    EXPECT_FALSE(tool.platform.CallsTo(Op::FindWindowA).empty()) << "the timers still tick";
}

TEST(CloseQuestion, YesEndsAtOnceAndNothingRunsAfter) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.messageBoxAnswers = {Answer::No, Answer::Yes};
    tool.platform.RequestClose();
    const std::size_t mark = tool.platform.log.size();

    EXPECT_TRUE(tool.platform.RequestClose());
    EXPECT_TRUE(tool.platform.ended);
    EXPECT_EQ(LogSince(tool.platform, mark), (Calls{kCloseQuestion, Logged::EndProgram()}));

    tool.platform.Advance(120000);
    tool.platform.Click(ControlId::Command3);
    tool.platform.RequestClose();
    EXPECT_EQ(LogSince(tool.platform, mark).size(), 2u) << "delivered after the end";
}

TEST(Command3, MinimizesAndASecondClickChangesNothing) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.Click(ControlId::Command3);
    EXPECT_EQ(tool.platform.formState, WindowState::Minimized);
    EXPECT_EQ(tool.platform.CallsTo(Op::SetFormWindowState), (Calls{kMinimize}));
    const int resizes = tool.platform.resizeEventsRaised;
    const std::size_t mark = tool.platform.log.size();

    tool.platform.Click(ControlId::Command3);
    EXPECT_EQ(LogSince(tool.platform, mark), (Calls{kMinimize}));
    EXPECT_EQ(tool.platform.formState, WindowState::Minimized);
    EXPECT_EQ(tool.platform.resizeEventsRaised, resizes);
    EXPECT_EQ(tool.platform.formBounds.width, 6015);
    EXPECT_EQ(tool.platform.formBounds.height, 3975);
    EXPECT_FALSE(tool.platform.ended);
}

TEST(Label3, StartsTheWindowsExplorerWithTheWebsite) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.Click(ControlId::Label3);

    ASSERT_EQ(tool.platform.programsStarted.size(), 1u);
    const fake::ProgramStarted& started = tool.platform.programsStarted[0];
    EXPECT_EQ(started.programFile, "explorer.exe");
    EXPECT_EQ(started.commandLine, "explorer.exe " + std::string(kWebsiteAddress));
    EXPECT_EQ(started.showCommand, ShowCommand::Normal);
    EXPECT_EQ(tool.platform.log.size(), 1u);
}

TEST(Label3, StartThatFailsIsSilent) {
    StartedTool tool;
    StartWithoutTheF9Poll(tool);
    tool.platform.FailNext(Op::StartWindowsProgram);
    tool.platform.Click(ControlId::Label3);

    EXPECT_TRUE(tool.platform.programsStarted.empty());
    EXPECT_TRUE(tool.platform.messageBoxes.empty());
    EXPECT_FALSE(tool.platform.ended);
    EXPECT_EQ(tool.platform.log.size(), 1u);

    tool.platform.Click(ControlId::Label3);
    EXPECT_EQ(tool.platform.programsStarted.size(), 1u) << "the link still works";
}

std::string WhatOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& thrown) {
        return thrown.what();
    }
}

// The close question and Command3 guard nothing: a failure is reported once in
// our own box, with its words, and the program ends, with nothing delivered
// after. Besides the platform's OperationFailed, the heap and the standard
// library fail with their own exceptions (in the exe, the library's words come
// as a LibraryFailure); the handler treats them alike.
TEST(UnguardedHandler, FailureReachesTheProgramWideHandler) {
    const auto closeQuestion = [](FakePlatform& p) { p.RequestClose(); };
    const auto command3 = [](FakePlatform& p) { p.Click(ControlId::Command3); };
    const fake::FailingHandler cases[] = {
        {"close question", Op::ShowMessageBox, closeQuestion},
        {"Command3", Op::SetFormWindowState, command3},
        {"close question, out of memory", Op::ShowMessageBox, closeQuestion,
         std::make_exception_ptr(std::bad_alloc())},
        {"Command3, the library's failure", Op::SetFormWindowState, command3,
         std::make_exception_ptr(LibraryFailure("basic_string::_M_create"))},
    };
    for (const fake::FailingHandler& c : cases) {
        StartedTool tool;
        StartWithoutTheF9Poll(tool);
        c.Arm(tool.platform);
        c.trigger(tool.platform);

        FakePlatform& p = tool.platform;
        EXPECT_TRUE(fake::EndedAfterReporting(p, c.failing)) << c.name;
        ASSERT_EQ(p.messageBoxes.size(), 1u) << c.name;
        if (c.failure) {
            EXPECT_TRUE(p.messageBoxes[0].prompt.ends_with("\n\n" + WhatOf(c.failure)))
                << c.name << ": " << p.messageBoxes[0].prompt;
        }
        ASSERT_EQ(p.log.size(), 3u) << c.name;

        p.Advance(120000);
        p.RequestClose();
        EXPECT_EQ(p.log.size(), 3u) << c.name << ": delivered after the end";
    }
}

}  // namespace
}  // namespace palvex
