// Start-up: the orders that matter (the instance question first and nothing
// after a second instance, the height read first), what it measures and
// writes, and how a failing step is skipped alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/form1_design.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
using fake::StartedTool;
namespace Logged = fake::Logged;

// Everything start-up writes, in one comparable value.
struct Outcome {
    // Copied whole, but operator== below picks the fields that count.
    ToolState state;
    fake::Rect s1;
    std::string l9, text1, text2;

    // Compares field by field, floats exactly, so the expected numbers must be ones that a float
    // holds without loss. A field of ToolState that is not named here can differ and the outcomes
    // still count as equal, so one that start-up begins to write has to be added.
    bool operator==(const Outcome& o) const {
        const ToolState& a = state;
        const ToolState& b = o.state;
        return a.desktopWidthPx == b.desktopWidthPx && a.desktopHeightPx == b.desktopHeightPx &&
               a.savedFormHeight == b.savedFormHeight && a.savedFormWidth == b.savedFormWidth &&
               a.gameInFront == b.gameInFront && a.gameWindow == b.gameWindow &&
               s1.left == o.s1.left && s1.top == o.s1.top && s1.width == o.s1.width &&
               s1.height == o.s1.height && l9 == o.l9 && text1 == o.text1 && text2 == o.text2;
    }
    // Found by gtest when a comparison fails; without it the message would show only raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "desktop " << o.state.desktopWidthPx << "x" << o.state.desktopHeightPx
                   << ", saved " << o.state.savedFormWidth << "x" << o.state.savedFormHeight
                   << ", gameInFront " << o.state.gameInFront << ", S1 (" << o.s1.left << ", "
                   << o.s1.top << ", " << o.s1.width << ", " << o.s1.height << "), L9 \"" << o.l9
                   << "\", Text1 \"" << o.text1 << "\", Text2 \"" << o.text2 << "\"";
    }
};

// Uses at(), which throws for a control that has no entry instead of making an empty one. It is
// called before Load() as well, so the fake has to hold these four entries from the start.
Outcome OutcomeOf(StartedTool& tool) {
    return {tool.State(), tool.platform.shapeBounds.at(ControlId::S1),
            tool.platform.captions.at(ControlId::L9), tool.platform.texts.at(ControlId::Text1),
            tool.platform.texts.at(ControlId::Text2)};
}

// The fake's defaults: outer size 6015 x 3975 twips, screen 1024 x 768 at 15 twips per pixel.
Outcome HealthyOutcome() {
    // Fields not set below, such as gameWindow, keep the default that ToolState gives them:
    // start-up is expected to leave them alone.
    Outcome o;
    o.state.desktopWidthPx = 1024;
    o.state.desktopHeightPx = 768;
    o.state.savedFormHeight = 3975;
    o.state.savedFormWidth = 6015;
    o.state.gameInFront = kTrue;
    // S1 starts 30 twips in from the left and top and is 140 narrower and 400 shorter than the
    // window: 5875 x 3575, the figures that the tests below spell out in the calls they expect.
    o.s1 = {30, 30, 6015 - 140, 3975 - 400};
    o.l9 = "1.0.2";
    o.text1 = PALVEX_CLAN_TAG;
    o.text2 = PALVEX_YY_CHANNEL;
    return o;
}

// The first thing start-up does is ask for another instance.
TEST(StartUp, AsksForAnotherInstanceFirst) {
    StartedTool tool;
    tool.Load();

    // An ASSERT, since front() on an empty log is undefined.
    ASSERT_FALSE(tool.platform.log.empty());
    EXPECT_EQ(tool.platform.log.front(), Logged::IsAnotherInstanceRunning());
    EXPECT_EQ(tool.platform.CountOf(Op::IsAnotherInstanceRunning), 1);
    // The answer "no other instance" must let every later step run, so the whole outcome is
    // compared and not only the log.
    EXPECT_EQ(OutcomeOf(tool), HealthyOutcome());
    EXPECT_FALSE(tool.platform.ended);
}

// A second instance ends at once: no measurement, no text, no tick after.
TEST(StartUp, SecondInstanceEndsBeforeAnyOtherStep) {
    StartedTool tool;
    tool.platform.anotherInstanceRunning = true;
    // Taken before Load(), so the comparison below holds whatever values the fake begins with.
    const Outcome untouched = OutcomeOf(tool);
    tool.Load();

    EXPECT_TRUE(tool.platform.ended);
    // The whole log is compared: any further call between the question and the end, even a mere
    // read, fails the test.
    EXPECT_EQ(tool.platform.log,
              (std::vector<std::string>{Logged::IsAnotherInstanceRunning(), Logged::EndProgram()}));
    EXPECT_EQ(OutcomeOf(tool), untouched);

    // Emptied so that whatever appears after the wait can only come from a tick.
    tool.platform.log.clear();
    tool.platform.Advance(5000);  // no tick reaches an ended program
    EXPECT_TRUE(tool.platform.log.empty());
}

// The saved size is read height first. Each bound is read again for S1 (a
// failing read, below, shows which step each read feeds).
TEST(StartUp, ReadsTheHeightFirstAndEachBoundTwice) {
    StartedTool tool;
    tool.Load();
    const std::vector<std::string> reads = tool.platform.CallsTo(Op::FormBound);

    // Guards front() on the next line.
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), Logged::FormBound(Bound::Height));
    // Exactly two: keeping the first read and using it again for S1 would give one. Only the first
    // place in the order is fixed here; the other three reads may come in any order.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), Logged::FormBound(Bound::Height)), 2);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), Logged::FormBound(Bound::Width)), 2);
}

// Start-up reads the window, the screen and the version and writes S1, L9 and
// the two text boxes, each once; it touches nothing else.
TEST(StartUp, WritesEachTargetOnceAndUsesNoOtherOperation) {
    StartedTool tool;
    tool.Load();
    const FakePlatform& p = tool.platform;

    // Each entry is the full text of a call with its arguments, so the value is checked along with
    // the count: 3575 is 3975 - 400 and 5875 is 6015 - 140.
    for (const std::string& write : {Logged::SetShapeBound(ControlId::S1, Bound::Left, 30),
                                     Logged::SetShapeBound(ControlId::S1, Bound::Top, 30),
                                     Logged::SetShapeBound(ControlId::S1, Bound::Height, 3575),
                                     Logged::SetShapeBound(ControlId::S1, Bound::Width, 5875),
                                     Logged::SetLabelCaption(ControlId::L9, "1.0.2"),
                                     Logged::SetTextBoxText(ControlId::Text1, PALVEX_CLAN_TAG),
                                     Logged::SetTextBoxText(ControlId::Text2, PALVEX_YY_CHANNEL)}) {
        EXPECT_EQ(std::count(p.log.begin(), p.log.end(), write), 1) << write;
    }
    // The operations that start-up may use, with any arguments. A step that needs another one
    // fails the loop below until it is added here.
    const std::vector<Op> used = {Op::IsAnotherInstanceRunning,
                                  Op::FormBound,
                                  Op::SetShapeBound,
                                  Op::ScreenWidth,
                                  Op::ScreenHeight,
                                  Op::TwipsPerPixelX,
                                  Op::TwipsPerPixelY,
                                  Op::GetProgramVersion,
                                  Op::SetLabelCaption,
                                  Op::SetTextBoxText};
    for (const std::string& call : p.log) {
        EXPECT_TRUE(std::any_of(used.begin(), used.end(), [&](Op op) {
            return Logged::IsCallTo(call, op);
        })) << call;
    }
}

TEST(StartUp, SavesTheOuterSizeRoundedHalfToEven) {
    struct Case {
        float width, height;
        std::int32_t savedWidth, savedHeight;
    };
    // Ties go to the even neighbour: 864.5 gives 864 where rounding half up would give 865, and
    // -2.5 gives -2 while -3.5 gives -4. The quarters show that other fractions go to the nearest
    // whole number. Every value is exact in a float, so the comparisons need no tolerance.
    const Case cases[] = {
        {864.5f, 865.5f, 864, 866}, {6015, 3975, 6015, 3975}, {6015.25f, 3974.75f, 6015, 3975},
        {0.5f, 1.5f, 0, 2},         {-2.5f, -3.5f, -2, -4},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        // Set before Load(), which is when the window is measured.
        tool.platform.formBounds.width = c.width;
        tool.platform.formBounds.height = c.height;
        tool.Load();
        EXPECT_EQ(tool.State().savedFormWidth, c.savedWidth) << "width " << c.width;
        EXPECT_EQ(tool.State().savedFormHeight, c.savedHeight) << "height " << c.height;
        // The shape takes the unrounded size, less its margins.
        EXPECT_EQ(tool.platform.shapeBounds.at(ControlId::S1).width, c.width - 140.0f);
        EXPECT_EQ(tool.platform.shapeBounds.at(ControlId::S1).height, c.height - 400.0f);
    }
}

TEST(StartUp, MeasuresTheDesktopInPixelsAtAnyDensity) {
    struct Case {
        float widthTwips, heightTwips, twipsPerPixelX, twipsPerPixelY;
        std::int32_t widthPx, heightPx;
    };
    // Pixels are twips divided by twips per pixel, each direction with its own density. In the
    // fourth row 12000 / 15 is 800 and 9000 / 12 is 750; with the densities swapped it would be
    // 1000 x 600. The last two rows have ties on either side of an even number: 800.5 goes down to
    // 800, 801.5 up to 802.
    const Case cases[] = {
        {15360, 11520, 15, 15, 1024, 768},       // 96 dpi
        {23040, 14400, 12, 12, 1920, 1200},      // 120 dpi
        {19200, 10800, 7.5f, 7.5f, 2560, 1440},  // 192 dpi
        {12000, 9000, 15, 12, 800, 750},         // different densities across and down
        {12007.5f, 9000, 15, 15, 800, 600},      // 800.5 rounds to the even 800
        {12022.5f, 9006, 15, 15, 802, 600},      // 801.5 to the even 802, 600.4 down
    };
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.screenWidth = c.widthTwips;
        tool.platform.screenHeight = c.heightTwips;
        tool.platform.twipsPerPixelX = c.twipsPerPixelX;
        tool.platform.twipsPerPixelY = c.twipsPerPixelY;
        tool.Load();
        EXPECT_EQ(tool.State().desktopWidthPx, c.widthPx) << c.widthTwips;
        EXPECT_EQ(tool.State().desktopHeightPx, c.heightPx) << c.heightTwips;
    }
}

TEST(StartUp, ShowsTheVersionAsPlainDecimalNumbers) {
    struct Case {
        ProgramVersion version;
        const char* shown;
    };
    // 2.10.15 shows that a part may have two digits and is not padded, and 0.0.0 that a zero part
    // is still written.
    const Case cases[] = {{{1, 0, 2}, "1.0.2"}, {{2, 10, 15}, "2.10.15"}, {{0, 0, 0}, "0.0.0"}};
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.version = c.version;
        tool.Load();
        EXPECT_EQ(tool.platform.captions.at(ControlId::L9), c.shown);
    }
}

// One failing step is skipped alone: its target keeps its previous value and
// every other step still runs. The failing call is named by what it does, not
// by its place among the calls.
TEST(StartUp, FailingStepIsSkippedAlone) {
    // Static, so the lambdas in the table can use it without a capture. It is not empty, so a text
    // box that was left alone can be told from one that was cleared.
    static constexpr const char* kUntouched = "before start-up";
    // Makes a setup function that fails the call with exactly this text. The string is captured by
    // value because the function runs long after the argument is gone.
    const auto fails = [](std::string call) {
        return [call](FakePlatform& p) { p.FailCall(call); };
    };
    const auto shape = [](Bound bound, float twips) {
        return Logged::SetShapeBound(ControlId::S1, bound, twips);
    };
    struct Case {
        const char* name;
        // Arranges the failure before Load(); skipped then turns the healthy outcome into the
        // expected one by undoing just the step that is lost.
        std::function<void(FakePlatform&)> breakIt;
        std::function<void(Outcome&)> skipped;
    };
    // The values put back are those the fake holds before start-up: S1 at 0, 0 with sides of 375,
    // an empty L9 and zeros in the state. A failed instance query loses nothing, as start-up then
    // goes on. Each desktop size depends on two reads, and losing either skips the whole division.
    // Dividing by zero counts as a failure too, both 11520 / 0 and 0 / 0, and the field stays 0.
    const Case cases[] = {
        {"instance query", fails(Logged::IsAnotherInstanceRunning()), [](Outcome&) {}},
        {"shape left", fails(shape(Bound::Left, 30)), [](Outcome& o) { o.s1.left = 0; }},
        {"shape top", fails(shape(Bound::Top, 30)), [](Outcome& o) { o.s1.top = 0; }},
        {"shape height", fails(shape(Bound::Height, 3575)), [](Outcome& o) { o.s1.height = 375; }},
        {"shape width", fails(shape(Bound::Width, 5875)), [](Outcome& o) { o.s1.width = 375; }},
        {"screen width", fails(Logged::ScreenWidth()),
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"twips per pixel across", fails(Logged::TwipsPerPixelX()),
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"screen height", fails(Logged::ScreenHeight()),
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"twips per pixel down", fails(Logged::TwipsPerPixelY()),
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"division by zero twips per pixel", [](FakePlatform& p) { p.twipsPerPixelY = 0; },
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"zero over zero", [](FakePlatform& p) { p.screenWidth = 0, p.twipsPerPixelX = 0; },
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"version", fails(Logged::GetProgramVersion()), [](Outcome& o) { o.l9 = ""; }},
        {"version label", fails(Logged::SetLabelCaption(ControlId::L9, "1.0.2")),
         [](Outcome& o) { o.l9 = ""; }},
        {"clan tag", fails(Logged::SetTextBoxText(ControlId::Text1, PALVEX_CLAN_TAG)),
         [](Outcome& o) { o.text1 = kUntouched; }},
        {"channel", fails(Logged::SetTextBoxText(ControlId::Text2, PALVEX_YY_CHANNEL)),
         [](Outcome& o) { o.text2 = kUntouched; }},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        // The text boxes get their marker before Load(), so a skipped write shows as the marker
        // still being there.
        tool.platform.texts[ControlId::Text1] = kUntouched;
        tool.platform.texts[ControlId::Text2] = kUntouched;
        c.breakIt(tool.platform);
        tool.Load();

        Outcome expected = HealthyOutcome();
        // Everything that skipped does not change must still be healthy, which is how the
        // comparison proves that the other steps ran.
        c.skipped(expected);
        EXPECT_EQ(OutcomeOf(tool), expected) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

// Each bound is read twice, once for the saved size and once for S1: either
// read failing skips the one step it feeds, and the other still runs.
TEST(StartUp, FailingReadOfTheWindowSkipsOnlyTheStepItFeeds) {
    struct Case {
        Bound bound;
        std::function<void(Outcome&)> savedSkipped, shapeSkipped;
    };
    const Case cases[] = {
        {Bound::Height, [](Outcome& o) { o.state.savedFormHeight = 0; },
         [](Outcome& o) { o.s1.height = 375; }},
        {Bound::Width, [](Outcome& o) { o.state.savedFormWidth = 0; },
         [](Outcome& o) { o.s1.width = 375; }},
    };
    for (const Case& c : cases) {
        // The two outcomes allowed for this bound: the saved size lost, or S1's side lost, never
        // both.
        Outcome savedSkipped = HealthyOutcome();
        c.savedSkipped(savedSkipped);
        Outcome shapeSkipped = HealthyOutcome();
        c.shapeSkipped(shapeSkipped);
        std::set<std::string> skipped;
        // A fresh tool for each, so that exactly one read fails in a run: the first, then the
        // second.
        for (const int nth : {1, 2}) {
            StartedTool tool;
            tool.platform.FailCall(Logged::FormBound(c.bound), nth);
            tool.Load();
            const Outcome outcome = OutcomeOf(tool);
            const std::string name =
                std::string(fake::NameOf(c.bound)) + " read " + std::to_string(nth);
            // Which read feeds which step is left open; a run that loses both steps, or neither,
            // matches no allowed outcome.
            EXPECT_TRUE(outcome == savedSkipped || outcome == shapeSkipped)
                << name << ": " << outcome;
            if (outcome == savedSkipped) skipped.insert("saved size");
            if (outcome == shapeSkipped) skipped.insert("S1");
        }
        // Both steps must have been lost once over the two runs. If both failures hit the same
        // step, the set would hold one name.
        EXPECT_EQ(skipped.size(), 2u) << fake::NameOf(c.bound) << ": one read feeds both";
    }
}

TEST(StartUp, OversizedWindowOverflowsOnlyTheSavedSize) {
    StartedTool tool;
    // Above 2147483647, the largest 32-bit signed integer, so the size cannot be saved and the
    // field keeps its 0.
    tool.platform.formBounds.width = 3.0e9f;
    tool.Load();
    EXPECT_EQ(tool.State().savedFormWidth, 0);
    // S1 takes the float itself. At this size floats lie 256 apart, so taking off 140 gives
    // 2999999744; the expected value goes through the same float subtraction and rounds alike.
    EXPECT_EQ(tool.platform.shapeBounds.at(ControlId::S1).width, 3.0e9f - 140.0f);
    // The steps after the overflow still ran.
    EXPECT_EQ(tool.State().desktopWidthPx, 1024);
    EXPECT_EQ(tool.State().gameInFront, kTrue);
}

}  // namespace
}  // namespace palvex
