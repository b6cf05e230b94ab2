// Start-up: the steps in their order, what they measure, and how a failing step
// is skipped alone.
#include <gtest/gtest.h>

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

// Everything start-up writes, in one comparable value.
struct Outcome {
    ToolState state;
    fake::Rect s1;
    std::string l9, text1, text2;

    bool operator==(const Outcome& o) const {
        const ToolState& a = state;
        const ToolState& b = o.state;
        return a.desktopWidthPx == b.desktopWidthPx && a.desktopHeightPx == b.desktopHeightPx &&
               a.savedFormHeight == b.savedFormHeight && a.savedFormWidth == b.savedFormWidth &&
               a.gameInFront == b.gameInFront && a.gameWindow == b.gameWindow &&
               s1.left == o.s1.left && s1.top == o.s1.top && s1.width == o.s1.width &&
               s1.height == o.s1.height && l9 == o.l9 && text1 == o.text1 && text2 == o.text2;
    }
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "desktop " << o.state.desktopWidthPx << "x" << o.state.desktopHeightPx
                   << ", saved " << o.state.savedFormWidth << "x" << o.state.savedFormHeight
                   << ", gameInFront " << o.state.gameInFront << ", S1 (" << o.s1.left << ", "
                   << o.s1.top << ", " << o.s1.width << ", " << o.s1.height << "), L9 \"" << o.l9
                   << "\", Text1 \"" << o.text1 << "\", Text2 \"" << o.text2 << "\"";
    }
};

Outcome OutcomeOf(StartedTool& tool) {
    return {tool.State(), tool.platform.shapeBounds.at(ControlId::S1),
            tool.platform.captions.at(ControlId::L9), tool.platform.texts.at(ControlId::Text1),
            tool.platform.texts.at(ControlId::Text2)};
}

// The fake's defaults: outer size 6015 x 3975 twips, screen 1024 x 768 at 15 twips per pixel.
Outcome HealthyOutcome() {
    Outcome o;
    o.state.desktopWidthPx = 1024;
    o.state.desktopHeightPx = 768;
    o.state.savedFormHeight = 3975;
    o.state.savedFormWidth = 6015;
    o.state.gameInFront = kTrue;
    o.s1 = {30, 30, 6015 - 140, 3975 - 400};
    o.l9 = "1.0.2";
    o.text1 = PALVEX_CLAN_TAG;
    o.text2 = PALVEX_YY_CHANNEL;
    return o;
}

TEST(StartUp, ChecksTheInstanceSavesTheSizeFitsS1MeasuresThenWritesTheTexts) {
    StartedTool tool;
    tool.Load();

    const std::vector<std::string> expected = {
        "IsAnotherInstanceRunning()",
        "FormBound(Height)",
        "FormBound(Width)",
        "SetShapeBound(S1, Left, 30)",
        "SetShapeBound(S1, Top, 30)",
        "FormBound(Height)",
        "SetShapeBound(S1, Height, 3575)",
        "FormBound(Width)",
        "SetShapeBound(S1, Width, 5875)",
        "ScreenWidth()",
        "TwipsPerPixelX()",
        "ScreenHeight()",
        "TwipsPerPixelY()",
        "GetProgramVersion()",
        "SetLabelCaption(L9, \"1.0.2\")",
        "SetTextBoxText(Text1, \"" PALVEX_CLAN_TAG "\")",
        "SetTextBoxText(Text2, \"" PALVEX_YY_CHANNEL "\")",
    };
    EXPECT_EQ(tool.platform.log, expected);
    EXPECT_EQ(tool.State().gameInFront, kTrue);
    EXPECT_EQ(tool.State().gameWindow, 0u);
    EXPECT_FALSE(tool.platform.ended);
}

TEST(StartUp, SecondInstanceEndsBeforeAnyOtherStep) {
    StartedTool tool;
    tool.platform.anotherInstanceRunning = true;
    tool.Load();

    EXPECT_TRUE(tool.platform.ended);
    EXPECT_EQ(tool.platform.log,
              (std::vector<std::string>{"IsAnotherInstanceRunning()", "EndProgram()"}));
    EXPECT_EQ(tool.State().gameInFront, kFalse);

    tool.platform.log.clear();
    tool.platform.Advance(5000);  // no tick reaches an ended program
    EXPECT_TRUE(tool.platform.log.empty());
}

TEST(StartUp, SavesTheOuterSizeRoundedHalfToEven) {
    struct Case {
        float width, height;
        std::int32_t savedWidth, savedHeight;
    };
    const Case cases[] = {
        {864.5f, 865.5f, 864, 866}, {6015, 3975, 6015, 3975}, {6015.25f, 3974.75f, 6015, 3975},
        {0.5f, 1.5f, 0, 2},         {-2.5f, -3.5f, -2, -4},
    };
    for (const Case& c : cases) {
        StartedTool tool;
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
    const Case cases[] = {
        {15360, 11520, 15, 15, 1024, 768},       // 96 dpi
        {23040, 14400, 12, 12, 1920, 1200},      // 120 dpi
        {19200, 10800, 7.5f, 7.5f, 2560, 1440},  // 192 dpi
        {12000, 9000, 15, 12, 800, 750},         // different densities across and down
        {12007.5f, 9000, 15, 15, 800, 600},      // 800.5 rounds to the even 800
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
    const Case cases[] = {{{1, 0, 2}, "1.0.2"}, {{2, 10, 15}, "2.10.15"}, {{0, 0, 0}, "0.0.0"}};
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.version = c.version;
        tool.Load();
        EXPECT_EQ(tool.platform.captions.at(ControlId::L9), c.shown);
    }
}

// One failing step is skipped alone: its target keeps its previous value and
// every later step still runs.
TEST(StartUp, FailingStepIsSkippedAlone) {
    static constexpr const char* kUntouched = "before start-up";
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> breakIt;
        std::function<void(Outcome&)> skipped;
    };
    const Case cases[] = {
        {"instance query", [](FakePlatform& p) { p.FailNext(Op::IsAnotherInstanceRunning); },
         [](Outcome&) {}},
        {"first height read", [](FakePlatform& p) { p.FailNext(Op::FormBound); },
         [](Outcome& o) { o.state.savedFormHeight = 0; }},
        {"first width read", [](FakePlatform& p) { p.FailOnCall(Op::FormBound, 2); },
         [](Outcome& o) { o.state.savedFormWidth = 0; }},
        {"shape left", [](FakePlatform& p) { p.FailNext(Op::SetShapeBound); },
         [](Outcome& o) { o.s1.left = 0; }},
        {"shape top", [](FakePlatform& p) { p.FailOnCall(Op::SetShapeBound, 2); },
         [](Outcome& o) { o.s1.top = 0; }},
        {"height read for the shape", [](FakePlatform& p) { p.FailOnCall(Op::FormBound, 3); },
         [](Outcome& o) { o.s1.height = 375; }},
        {"shape height", [](FakePlatform& p) { p.FailOnCall(Op::SetShapeBound, 3); },
         [](Outcome& o) { o.s1.height = 375; }},
        {"width read for the shape", [](FakePlatform& p) { p.FailOnCall(Op::FormBound, 4); },
         [](Outcome& o) { o.s1.width = 375; }},
        {"shape width", [](FakePlatform& p) { p.FailOnCall(Op::SetShapeBound, 4); },
         [](Outcome& o) { o.s1.width = 375; }},
        {"screen width", [](FakePlatform& p) { p.FailNext(Op::ScreenWidth); },
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"twips per pixel across", [](FakePlatform& p) { p.FailNext(Op::TwipsPerPixelX); },
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"screen height", [](FakePlatform& p) { p.FailNext(Op::ScreenHeight); },
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"twips per pixel down", [](FakePlatform& p) { p.FailNext(Op::TwipsPerPixelY); },
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"division by zero twips per pixel", [](FakePlatform& p) { p.twipsPerPixelY = 0; },
         [](Outcome& o) { o.state.desktopHeightPx = 0; }},
        {"zero over zero", [](FakePlatform& p) { p.screenWidth = 0, p.twipsPerPixelX = 0; },
         [](Outcome& o) { o.state.desktopWidthPx = 0; }},
        {"version", [](FakePlatform& p) { p.FailNext(Op::GetProgramVersion); },
         [](Outcome& o) { o.l9 = ""; }},
        {"version label", [](FakePlatform& p) { p.FailNext(Op::SetLabelCaption); },
         [](Outcome& o) { o.l9 = ""; }},
        {"clan tag", [](FakePlatform& p) { p.FailNext(Op::SetTextBoxText); },
         [](Outcome& o) { o.text1 = kUntouched; }},
        {"channel", [](FakePlatform& p) { p.FailOnCall(Op::SetTextBoxText, 2); },
         [](Outcome& o) { o.text2 = kUntouched; }},
    };
    for (const Case& c : cases) {
        StartedTool tool;
        tool.platform.texts[ControlId::Text1] = kUntouched;
        tool.platform.texts[ControlId::Text2] = kUntouched;
        c.breakIt(tool.platform);
        tool.Load();

        Outcome expected = HealthyOutcome();
        c.skipped(expected);
        EXPECT_EQ(OutcomeOf(tool), expected) << c.name;
        EXPECT_FALSE(tool.platform.ended) << c.name;
    }
}

TEST(StartUp, OversizedWindowOverflowsOnlyTheSavedSize) {
    StartedTool tool;
    tool.platform.formBounds.width = 3.0e9f;
    tool.Load();
    EXPECT_EQ(tool.State().savedFormWidth, 0);
    EXPECT_EQ(tool.platform.shapeBounds.at(ControlId::S1).width, 3.0e9f - 140.0f);
    EXPECT_EQ(tool.State().desktopWidthPx, 1024);
    EXPECT_EQ(tool.State().gameInFront, kTrue);
}

TEST(Form1Design, TabIndexesAreEachUsedOnce) {
    std::set<int> seen;
    for (const ControlDesign& c : Form1Design().controls) {
        if (c.kind == ControlKind::Shape) continue;
        EXPECT_TRUE(seen.insert(c.tabIndex).second) << "tab index " << c.tabIndex << " twice";
    }
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 15);
}

}  // namespace
}  // namespace palvex
