// The window shell's decisions, taken without Windows: where Tab, Shift+Tab
// and Enter lead and where the focus comes back to, which press on a link is
// a click, where a close request goes, and the order of a DPI relayout.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/form1_design.h"
#include "platform/form/close_request.h"
#include "platform/form/dpi_relayout.h"
#include "platform/form/focus_order.h"
#include "platform/form/link_press.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/started_tool.h"

namespace palvex {
namespace {

// Every character half an em wide: the labels' regions come from their twips,
// not from their text.
class HalfEmMeasure final : public TextMeasure {
public:
    // Fixed at 96 dpi, which suits the layouts in these tests, as they are all built at 96 x 96.
    // The product is formed before halving, so an odd em loses at most half a pixel over the whole
    // text and not one half for each character.
    int Width(const FontDesign& font, std::u16string_view text) override {
        return static_cast<int>(text.size()) * FontPixelHeight(font, 96) / 2;
    }
    int LineHeight(const FontDesign& font) override { return FontPixelHeight(font, 96) + 1; }
};

const char* Name(std::optional<ControlId> control) {
    return control ? fake::NameOf(*control) : "none";
}

// Form1's tab order as it is laid out, each stop as FormDesign creates it
// (C2 disabled), with the changes a case makes.
std::vector<FocusStop> Form1Stops(std::optional<ControlId> enabledToo = std::nullopt,
                                  std::optional<ControlId> hidden = std::nullopt) {
    // The stops come from the real design and its layout, so a change to Form1's tab indexes or
    // enabled flags shows up in the cases below.
    HalfEmMeasure measure;
    const FormLayout layout(Form1Design(), {96, 96}, measure);
    std::vector<FocusStop> stops;
    for (const ControlId id : layout.TabOrder()) {
        const ControlLayout& control = *layout.Find(id);
        // An id compared with an empty optional is unequal. Without arguments the first test
        // therefore leaves the design's enabled flag as it is, and the second makes each stop
        // visible.
        stops.push_back({id, control.design->enabled || id == enabledToo, id != hidden});
    }
    return stops;
}

// The stops are Command3, C1, C2, Text1, Text2, with C2 disabled unless a case enables it. From
// C1, Tab passes C2 and lands on Text1; with Text2 hidden, Tab from Text1 runs off the end and
// wraps to Command3. A starting point that can't take the focus counts as no starting point: from
// the disabled C2, Tab goes to the first stop and not to Text1, the next in order.
TEST(FormKeys, TabAndShiftTabFollowForm1sTabOrderPastWhatCannotTakeTheFocus) {
    struct Case {
        const char* name;
        std::optional<ControlId> from;
        bool shift;
        std::optional<ControlId> to;
        std::optional<ControlId> enabledToo = std::nullopt;
        std::optional<ControlId> hidden = std::nullopt;
    };
    using enum ControlId;
    const Case cases[] = {
        {"Tab from Command3, the first", Command3, false, C1},
        {"Tab from C1 skips the disabled C2", C1, false, Text1},
        {"Tab from Text1 into Frame1", Text1, false, Text2},
        {"Tab from Text2, the last, wraps", Text2, false, Command3},
        {"Shift+Tab from Command3, the first, wraps", Command3, true, Text2},
        {"Shift+Tab from Text2", Text2, true, Text1},
        {"Shift+Tab from Text1 skips the disabled C2", Text1, true, C1},
        {"Shift+Tab from C1", C1, true, Command3},
        {"Tab from C1 with C2 enabled", C1, false, C2, C2},
        {"Shift+Tab from Text1 with C2 enabled", Text1, true, C2, C2},
        {"Tab from Text1 past a hidden Text2", Text1, false, Command3, std::nullopt, Text2},
        {"Tab from no control of the form: the first", std::nullopt, false, Command3},
        {"Shift+Tab from no control of the form: the last", std::nullopt, true, Text2},
        {"Tab from the disabled C2: the first", C2, false, Command3},
        {"Shift+Tab from Frame1, no stop: the last", Frame1, true, Text2},
    };
    const FocusStop defaultButton{ControlId::Command3};
    for (const Case& c : cases) {
        const std::vector<FocusStop> stops = Form1Stops(c.enabledToo, c.hidden);
        const KeyOutcome outcome = OnFormKey({FormKey::Tab, c.shift}, stops, c.from, defaultButton);
        // Tab is taken in each case, so it doesn't reach the focused control as typed input.
        EXPECT_TRUE(outcome.taken) << c.name;
        EXPECT_STREQ(Name(outcome.focus), Name(c.to)) << c.name;
        // A default button is passed in throughout, and Tab must move the focus without pressing
        // it.
        EXPECT_EQ(outcome.press, std::nullopt) << c.name;
    }
}

// The expected outcome lists whether the key is taken, where the focus goes and which button is
// pressed. An empty one means that the key isn't taken and goes on to the control or the system.
// Enter is taken even when there is nothing to press, so the control with the focus never sees it.
TEST(FormKeys, EnterPressesTheEnabledDefaultButtonAndOtherKeysGoToTheControl) {
    using enum ControlId;
    const std::vector<FocusStop> stops = Form1Stops();
    const FocusStop command3{Command3};
    // The second value of a FocusStop says whether it is enabled; left out, as for command3, the
    // stop can be used.
    const FocusStop disabled{Command3, false};
    struct Case {
        const char* name;
        KeyDown key;
        std::optional<FocusStop> defaultButton;
        KeyOutcome expected;
    };
    const Case cases[] = {
        {"Enter presses Command3, the focus stays",
         {FormKey::Enter},
         command3,
         {true, std::nullopt, Command3}},
        {"Shift+Enter and Ctrl+Enter too",
         {FormKey::Enter, true, true},
         command3,
         {true, std::nullopt, Command3}},
        {"Enter with the default button disabled: taken, nothing pressed",
         {FormKey::Enter},
         disabled,
         {true, std::nullopt, std::nullopt}},
        {"Enter without a default button: taken",
         {FormKey::Enter},
         std::nullopt,
         {true, std::nullopt, std::nullopt}},
        {"Ctrl+Tab is the control's", {FormKey::Tab, false, true}, command3, {}},
        {"Alt+Tab is the system's", {FormKey::Tab, false, false, true}, command3, {}},
        {"Ctrl+Shift+Tab is the control's", {FormKey::Tab, true, true}, command3, {}},
        {"another key is the control's", {FormKey::Other}, command3, {}},
    };
    for (const Case& c : cases) {
        // The focus is on Text1 in each case. Enter still presses Command3, so the button needn't
        // have the focus, and the focus isn't moved to it.
        const KeyOutcome outcome = OnFormKey(c.key, stops, Text1, c.defaultButton);
        EXPECT_EQ(outcome.taken, c.expected.taken) << c.name;
        EXPECT_STREQ(Name(outcome.focus), Name(c.expected.focus)) << c.name;
        EXPECT_STREQ(Name(outcome.press), Name(c.expected.press)) << c.name;
    }
}

// Form1 opens with the focus on Command3, its default button: Enter, from
// whichever control has the focus, and a Space before the focus has moved both
// press Command3, and the tool minimizes. With the focus or the default on C1
// they would tick C1, and a Space would turn off the desktop's restore.
TEST(FormKeys, Form1OpensOnCommand3AndEnterOrASpaceThereMinimizesTheTool) {
    const FormDesign& design = Form1Design();
    const std::vector<FocusStop> stops = Form1Stops();
    // The default button as the window hands it to OnFormKey: its stop, as it is now.
    const auto stop = std::find_if(stops.begin(), stops.end(), [&](const FocusStop& s) {
        return s.control == design.defaultButton;
    });
    ASSERT_NE(stop, stops.end()) << Name(design.defaultButton) << " takes no focus";
    EXPECT_TRUE(std::any_of(stops.begin(), stops.end(),
                            [&](const FocusStop& s) {
                                return s.control == design.initialFocus && s.enabled && s.visible;
                            }))
        << Name(design.initialFocus) << " cannot take the first focus";

    struct Case {
        const char* name;
        KeyDown key;
        ControlId focus;
    };
    const Case cases[] = {
        {"Enter at the start", {FormKey::Enter}, design.initialFocus},
        {"Enter with the focus on Text1", {FormKey::Enter}, ControlId::Text1},
        {"Enter with the focus on C1", {FormKey::Enter}, ControlId::C1},
        {"a Space at the start", {FormKey::Other}, design.initialFocus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyOutcome outcome = OnFormKey(c.key, stops, c.focus, *stop);
        // A key the form does not take goes to the control with the focus, and
        // a Space clicks a button or a check box.
        const std::optional<ControlId> pressed = outcome.taken ? outcome.press : c.focus;
        EXPECT_STREQ(Name(pressed), "Command3");

        fake::StartedTool tool;
        tool.Start({TimerId::Timer1});
        if (pressed) tool.platform.Click(*pressed);
        EXPECT_EQ(tool.platform.formState, WindowState::Minimized);
    }
}

TEST(FormKeys, TabWithNoStopThatCanTakeTheFocusMovesNothing) {
    // One stop is disabled and the other hidden, so a search that only ended at a usable stop
    // would go round for ever here.
    const std::vector<FocusStop> stops{{ControlId::C1, false}, {ControlId::Text1, true, false}};
    const KeyOutcome outcome = OnFormKey({FormKey::Tab}, stops, ControlId::C1, std::nullopt);
    EXPECT_TRUE(outcome.taken);
    // No target means that the focus stays where it is, but the key is taken all the same.
    EXPECT_EQ(outcome.focus, std::nullopt);
}

// FormFocused is asked when the form's own window gets the focus. It is given the control that
// lost the focus to the form, if there was one, and answers which control should have it. The
// steps on memory build on each other, so their order matters.
TEST(FocusMemory, TheFormHandsTheFocusBackToTheControlThatHadItLast) {
    FocusMemory fresh;
    // With nothing remembered there is no control to hand the focus to.
    EXPECT_EQ(fresh.FormFocused(std::nullopt), std::nullopt) << "no control had it yet";

    FocusMemory memory;
    memory.Focused(ControlId::Command3);  // at start
    EXPECT_STREQ(Name(memory.FormFocused(std::nullopt)), "Command3") << "back from another window";

    // Deactivation stores the control that has the focus at that moment, replacing Command3.
    memory.Activated(false, ControlId::Text1);  // deactivated with the focus on Text1
    // If activation stored its control too, C1 would overwrite Text1 here, and the user would come
    // back to the wrong control.
    memory.Activated(true, ControlId::C1);      // what has it at activation does not count
    EXPECT_STREQ(Name(memory.FormFocused(std::nullopt)), "Text1") << "after deactivation";

    // An empty value on deactivation must not wipe what is remembered; Text1 is still the answer.
    memory.Activated(false, std::nullopt);  // the focus in another window already
    EXPECT_STREQ(Name(memory.FormFocused(std::nullopt)), "Text1");

    // The control named here wins over the remembered one and is remembered in turn, as the next
    // call with no control shows.
    EXPECT_STREQ(Name(memory.FormFocused(ControlId::Text2)), "Text2")
        << "the control it took the focus from";
    EXPECT_STREQ(Name(memory.FormFocused(std::nullopt)), "Text2");
}

// Two links on the form, one on a panel at the same panel coordinates as
// Label3 on the form, and a label with a tooltip only; at 96 dpi, 15 twips a
// pixel.
constexpr ControlDesign kLinkControls[] = {
    ControlDesign{.id = ControlId::Label3,
                  .kind = ControlKind::Label,
                  .bounds = {150, 150, 600, 300},  // 10,10 - 50,30
                  .text = "link",
                  .tabIndex = 0,
                  .link = true,
                  .tooltip = "go"},
    ControlDesign{.id = ControlId::Label1,
                  .kind = ControlKind::Label,
                  .bounds = {1500, 150, 600, 300},  // 100,10 - 140,30
                  .text = "other",
                  .tabIndex = 1,
                  .link = true},
    ControlDesign{.id = ControlId::Label2,
                  .kind = ControlKind::Label,
                  .bounds = {150, 600, 600, 150},  // 10,40 - 50,50
                  .text = "tip",
                  .tabIndex = 2,
                  .tooltip = "only a tip"},
    ControlDesign{.id = ControlId::Label5,
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {150, 150, 600, 300},  // on Frame1: 10,10 - 50,30
                  .text = "in the panel",
                  .tabIndex = 3,
                  .link = true},
    ControlDesign{.id = ControlId::Frame1,
                  .kind = ControlKind::Panel,
                  .bounds = {0, 900, 3000, 600},  // 0,60 - 200,100
                  .tabIndex = 4},
};
// 200 x 100 pixels at 96 dpi. It has no font of its own, which doesn't matter here because the
// link and tooltip regions come from the bounds.
const FormDesign kLinkForm{
    .title = "links", .clientWidth = 3000, .clientHeight = 1500, .controls = kLinkControls};

// Gives each mouse test a fresh layout of the link form.
class LinkMouse : public ::testing::Test {
protected:
    // Has to be declared before layout_: members are initialised in the order of their
    // declaration, and building the layout already uses the measure.
    HalfEmMeasure measure_;
    FormLayout layout_{kLinkForm, {96, 96}, measure_};
};

// Plays mouse events into a LinkPress and writes its answers down as one string, so that a case
// shows the whole sequence. On a press it says whether to capture the mouse, which brings the
// release to the same window even when the pointer has left it. On a release it says whether to
// let the capture go and which link, if any, was clicked.
TEST_F(LinkMouse, AClickIsAPressAndAReleaseOnTheSameLink) {
    struct Event {
        // The other members have defaults, so a lost capture, which has no position, can be
        // written as the kind alone.
        enum { Down, Up, CaptureLost } kind;
        std::optional<ControlId> surface = std::nullopt;
        int x = 0;
        int y = 0;
        bool formEnabled = true;
    };
    // Each event's answer: a Down "capture" or "-", an Up "release", "click
    // LABEL" or "-", a capture lost "lost".
    struct Case {
        const char* name;
        std::vector<Event> events;
        const char* answers;
    };
    const auto frame = std::optional(ControlId::Frame1);
    // Label3 covers the pixels 10 to 49 across and 10 to 29 down, so 48,28 is still on it, while
    // 50,12 and 9,12 just miss. Label1 starts at 100, so 110,12 is on it. Label5 has Label3's
    // numbers but on Frame1, and a press on one followed by a release on the other is no click.
    const Case cases[] = {
        {"pressed and released on Label3",
         {{Event::Down, std::nullopt, 12, 12}, {Event::Up, std::nullopt, 48, 28}},
         "capture release+click Label3"},
        {"pressed on Label3, released elsewhere",
         {{Event::Down, std::nullopt, 12, 12}, {Event::Up, std::nullopt, 50, 12}},
         "capture release"},
        {"pressed elsewhere, released on Label3",
         {{Event::Down, std::nullopt, 9, 12}, {Event::Up, std::nullopt, 12, 12}},
         "- -"},
        {"pressed on Label3, released on the other link Label1",
         {{Event::Down, std::nullopt, 12, 12}, {Event::Up, std::nullopt, 110, 12}},
         "capture release"},
        {"pressed on Label3, the capture lost, released on Label3",
         {{Event::Down, std::nullopt, 12, 12},
          {Event::CaptureLost},
          {Event::Up, std::nullopt, 12, 12}},
         "capture lost -"},
        {"pressed on Label3 while the form is disabled (behind the close question)",
         {{Event::Down, std::nullopt, 12, 12, false}, {Event::Up, std::nullopt, 12, 12}},
         "- -"},
        {"pressed on a label with only a tooltip",
         {{Event::Down, std::nullopt, 12, 45}, {Event::Up, std::nullopt, 12, 45}},
         "- -"},
        {"pressed and released on Label5 in Frame1",
         {{Event::Down, frame, 12, 12}, {Event::Up, frame, 12, 12}},
         "capture release+click Label5"},
        {"pressed on Label5 in Frame1, released where Label3 is on the form",
         {{Event::Down, frame, 12, 12}, {Event::Up, std::nullopt, 12, 12}},
         "capture release"},
        {"two clicks, then a release with no press",
         {{Event::Down, std::nullopt, 12, 12},
          {Event::Up, std::nullopt, 12, 12},
          {Event::Down, std::nullopt, 110, 12},
          {Event::Up, std::nullopt, 110, 12},
          {Event::Up, std::nullopt, 110, 12}},
         "capture release+click Label3 capture release+click Label1 -"},
    };
    for (const Case& c : cases) {
        // A new one for each case, so that a press left open by one case can't turn the next one's
        // release into a click.
        LinkPress press(layout_);
        std::string answers;
        for (const Event& e : c.events) {
            if (!answers.empty()) answers += " ";
            switch (e.kind) {
                // With the form disabled the press isn't recorded either, and the release after it
                // answers "-".
                case Event::Down:
                    answers += press.Down(e.surface, e.x, e.y, e.formEnabled) ? "capture" : "-";
                    break;
                case Event::Up: {
                    const LinkPress::Release release = press.Up(e.surface, e.x, e.y);
                    // The capture is given back whenever a press had taken it, click or not;
                    // otherwise the mouse would stay tied to the window. After a lost capture
                    // there is nothing to release, and the press is forgotten.
                    answers += release.releaseCapture ? "release" : "-";
                    if (release.clicked) answers += std::string("+click ") + Name(release.clicked);
                    break;
                }
                case Event::CaptureLost:
                    press.CaptureLost();
                    answers += "lost";
                    break;
            }
        }
        EXPECT_EQ(answers, c.answers) << c.name;
    }
}

// The client-area flag decides before the position does: outside it, at the borders for example,
// the system shows its own cursors, even if the coordinates would match a link. A tooltip alone
// doesn't bring the hand.
TEST_F(LinkMouse, TheHandShowsOverALinkInASurfacesClientAreaOnly) {
    struct Case {
        const char* name;
        std::optional<ControlId> surface;
        int x, y;
        bool inClientArea;
        bool hand;
    };
    const Case cases[] = {
        {"over Label3", std::nullopt, 10, 10, true, true},
        {"over Label3's last pixel", std::nullopt, 49, 29, true, true},
        {"just right of Label3", std::nullopt, 50, 29, true, false},
        {"over Label3 but not in the client area", std::nullopt, 10, 10, false, false},
        {"over the label with only a tooltip", std::nullopt, 10, 45, true, false},
        {"over Label5 in Frame1", ControlId::Frame1, 10, 10, true, true},
        {"over Frame1 beside Label5", ControlId::Frame1, 100, 10, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowsLinkCursor(layout_, c.surface, c.x, c.y, c.inClientArea), c.hand) << c.name;
    }
}

// The opposite choice to the cursor's: Label1 and Label5 are links without a tooltip and drop out,
// while Label2 is no link and stays.
TEST_F(LinkMouse, TooltipsCoverTheLabelsThatHaveOneLinkOrNot) {
    const std::vector<HoverRegion> regions = ToolTipRegions(layout_);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].label, ControlId::Label3);
    EXPECT_EQ(regions[0].rect, (PixelRect{10, 10, 50, 30}));
    EXPECT_EQ(regions[0].tooltip, u"go");
    EXPECT_EQ(regions[1].label, ControlId::Label2);
    // 600 twips are 40 pixels and 150 are 10, so Label2 runs from 10,40 to 50,50.
    EXPECT_EQ(regions[1].rect, (PixelRect{10, 40, 50, 50}));
    EXPECT_EQ(regions[1].tooltip, u"only a tip");
}

// Menu mode is looked at first and the whole flag after it, so the two cases in menu mode get the
// same answer whether the window is whole or not. Only without a menu does the flag choose between
// asking Form1 and ending at once.
TEST(CloseRequest, InMenuModeTheMenuEndsFirstOtherwiseForm1Decides) {
    struct Case {
        const char* name;
        CloseRequestState state;
        CloseRoute route;
    };
    const Case cases[] = {
        {"a whole window: Form1 asks (or cancels while its question is open)",
         {.whole = true},
         CloseRoute::AskForm},
        {"in keyboard menu mode: the menu ends, the request comes again",
         {.whole = true, .inMenuMode = true},
         CloseRoute::EndMenuAndAskAgain},
        {"in menu mode before the window is whole: the menu still ends first",
         {.whole = false, .inMenuMode = true},
         CloseRoute::EndMenuAndAskAgain},
        {"before the window is whole: no Form1 to ask", {.whole = false}, CloseRoute::EndNow},
    };
    for (const Case& c : cases) EXPECT_EQ(RouteCloseRequest(c.state), c.route) << c.name;
}

// A log-off waits for the outcome of the close request that it becomes: in
// menu mode the request comes again after the menu, so the log-off waits on
// rather than being refused before its question is asked; then the answer
// decides.
TEST(CloseRequest, ALogOffWaitsForTheQuestionInEveryStateAndItsAnswerDecides) {
    struct Case {
        const char* name;
        CloseRoute route;
        bool cancelled;
        CloseOutcome outcome;
    };
    const Case cases[] = {
        {"in menu mode: asked again once the menu has ended", CloseRoute::EndMenuAndAskAgain, false,
         CloseOutcome::AskedAgainLater},
        {"asked, Yes: the tool ends, the log-off goes on", CloseRoute::AskForm, false,
         CloseOutcome::Ends},
        {"asked, No (or a question already open): refused", CloseRoute::AskForm, true,
         CloseOutcome::Cancelled},
        {"before the window is whole: the tool ends", CloseRoute::EndNow, false,
         CloseOutcome::Ends},
    };
    for (const Case& c : cases) EXPECT_EQ(OutcomeOf(c.route, c.cancelled), c.outcome) << c.name;

    // The whole walk for a log-off that finds the form in menu mode: first
    // the menu, then the question.
    EXPECT_EQ(OutcomeOf(RouteCloseRequest({.whole = true, .inMenuMode = true}), false),
              CloseOutcome::AskedAgainLater);
    EXPECT_EQ(OutcomeOf(RouteCloseRequest({.whole = true}), false), CloseOutcome::Ends);
}

// Names the steps for failure messages. The switch has no default, so compilers that warn about
// unhandled enumerators will point out a step added without a name.
const char* Name(RelayoutStep step) {
    switch (step) {
        case RelayoutStep::MakeFonts:
            return "MakeFonts";
        case RelayoutStep::LayOut:
            return "LayOut";
        case RelayoutStep::SetControlFonts:
            return "SetControlFonts";
        case RelayoutStep::DropOldFonts:
            return "DropOldFonts";
        case RelayoutStep::PlaceControls:
            return "PlaceControls";
        case RelayoutStep::PlaceToolTips:
            return "PlaceToolTips";
        case RelayoutStep::PlaceWindow:
            return "PlaceWindow";
        case RelayoutStep::Redraw:
            return "Redraw";
        case RelayoutStep::TellForm:
            return "TellForm";
    }
    return "?";
}

// What must come before what, and why.
struct Before {
    RelayoutStep first;
    RelayoutStep then;
    const char* why;
};
// Holds for the first layout and for a DPI change alike. Two chains start at MakeFonts: one
// through LayOut to the placing of controls and tooltips, the other through SetControlFonts to
// DropOldFonts.
constexpr Before kLayoutOrder[] = {
    {RelayoutStep::MakeFonts, RelayoutStep::LayOut, "the labels are measured in the new fonts"},
    {RelayoutStep::LayOut, RelayoutStep::PlaceControls, "the rectangles are the new layout's"},
    {RelayoutStep::LayOut, RelayoutStep::PlaceToolTips, "the regions are the new layout's"},
    {RelayoutStep::MakeFonts, RelayoutStep::SetControlFonts, "the controls take the new fonts"},
    {RelayoutStep::SetControlFonts, RelayoutStep::DropOldFonts,
     "no control may use a font that is gone"},
};
// Added to the rules above when the DPI changes. The window is placed after the controls, the
// tooltips and the fonts, then redrawn, and Form1 hears of it at the end.
constexpr Before kDpiChangeOrder[] = {
    {RelayoutStep::PlaceControls, RelayoutStep::PlaceWindow,
     "the window takes its size with its controls in place"},
    {RelayoutStep::PlaceToolTips, RelayoutStep::PlaceWindow, "the window comes last"},
    {RelayoutStep::DropOldFonts, RelayoutStep::PlaceWindow, "the window comes last"},
    {RelayoutStep::PlaceWindow, RelayoutStep::Redraw, "drawn where it is"},
    {RelayoutStep::PlaceWindow, RelayoutStep::TellForm,
     "Form1's size lock holds the size the window has"},
    {RelayoutStep::Redraw, RelayoutStep::TellForm, "Form1 is told last"},
};

std::string Text(const std::vector<RelayoutStep>& steps) {
    std::string text;
    for (const RelayoutStep step : steps) text += std::string(Name(step)) + " ";
    return text;
}

// Checks a list of steps against a set of rules without fixing the one exact sequence.
void ExpectOrder(const std::vector<RelayoutStep>& steps, std::span<const Before> order) {
    for (const RelayoutStep step : steps) {
        // Each step may occur only once, since the search below finds the first occurrence and
        // would overlook a second one in the wrong place.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 1)
            << Name(step) << " in " << Text(steps);
    }
    for (const Before& b : order) {
        const auto first = std::find(steps.begin(), steps.end(), b.first);
        const auto then = std::find(steps.begin(), steps.end(), b.then);
        // A missing step is found at end(). Without the two checks against end(), a rule whose
        // later step is absent would pass, because each real position lies before the end.
        EXPECT_TRUE(first != steps.end() && then != steps.end() && first < then)
            << Name(b.first) << " before " << Name(b.then) << ": " << b.why << "; in "
            << Text(steps);
    }
}

// The steps for a window being created. They have to satisfy the layout rules in full, so even
// here DropOldFonts has to be among them.
TEST(DpiRelayout, TheLayoutComesFirstAndTheWindowAfterIt) {
    const std::vector<RelayoutStep> steps = LayoutSteps();
    ExpectOrder(steps, kLayoutOrder);
    for (const RelayoutStep late :
         {RelayoutStep::PlaceWindow, RelayoutStep::Redraw, RelayoutStep::TellForm}) {
        EXPECT_EQ(std::count(steps.begin(), steps.end(), late), 0)
            << Name(late) << ": the window is created at its size, and Form1 is not there yet";
    }
}

// The second argument says whether the window is whole. It decides only whether Form1 is told; the
// window is placed in both cases.
TEST(DpiRelayout, AChangeLaysOutThenPlacesTheWindowThenTellsForm1) {
    const std::vector<RelayoutStep> whole = DpiChangeSteps({144, 144}, true);
    ExpectOrder(whole, kLayoutOrder);
    ExpectOrder(whole, kDpiChangeOrder);

    const std::vector<RelayoutStep> building = DpiChangeSteps({144, 144}, false);
    EXPECT_EQ(std::count(building.begin(), building.end(), RelayoutStep::TellForm), 0)
        << "no events before the window is whole: " << Text(building);
    EXPECT_EQ(std::count(building.begin(), building.end(), RelayoutStep::PlaceWindow), 1)
        << Text(building);

    // A DPI of zero or less on either axis gives no steps at all, so nothing is laid out with a
    // scale that can't be used to convert twips.
    for (const Dpi none : {Dpi{0, 96}, Dpi{96, 0}, Dpi{-96, -96}}) {
        EXPECT_TRUE(DpiChangeSteps(none, true).empty())
            << none.x << " x " << none.y << " dpi is none: " << Text(DpiChangeSteps(none, true));
    }
}

// A pixel is 1440 / dpi twips, so 594 at 144 dpi is 594 x 10 = 5940.
TEST(DpiRelayout, Form1IsToldTheOuterSizeInTheNewDpisTwips) {
    // 594 x 378 at 144 dpi, 10 twips a pixel; 481 x 318 at 120 dpi, 12 a pixel.
    const NormalSize at144 = NormalSizeAt({144, 144}, 594, 378);
    EXPECT_FLOAT_EQ(at144.width, 5940);
    EXPECT_FLOAT_EQ(at144.height, 3780);
    // Different DPIs on the two axes show that each size uses its own: the width 481 x 12 = 5772
    // twips, the height 318 x 10 = 3180. Swapping the axes would give 4810 and 3816.
    const NormalSize mixed = NormalSizeAt({120, 144}, 481, 318);
    EXPECT_FLOAT_EQ(mixed.width, 481 * 12);
    EXPECT_FLOAT_EQ(mixed.height, 318 * 10);
}

}  // namespace
}  // namespace palvex
