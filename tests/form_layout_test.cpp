// Where Form1's windows, lines and regions land at each DPI, measured with a
// fixed-width font: full-width characters an em wide, the others half.
#include "platform/form/form_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>

#include "app/form1_design.h"
#include "platform/form/link_press.h"

namespace palvex {
namespace {

// Gives text sizes that can be worked out by hand and don't depend on the fonts installed. The
// layout asks it for widths when it breaks a label's text into lines and for the line height when
// it stacks them. It scales with the DPI it was built with, so a test has to build it with the
// vertical DPI of the layout it measures for.
class FixedWidthMeasure final : public TextMeasure {
public:
    explicit FixedWidthMeasure(int dpiY) : dpiY_(dpiY) {}
    int Width(const FontDesign& font, std::u16string_view text) override {
        const int em = FontPixelHeight(font, dpiY_);
        int width = 0;
        // Counts UTF-16 units. Chinese characters and full-width marks such as （ ， 。 lie at or
        // above 0x2E80 and take an em; the curly quotes “ ” lie below it and take half, like a
        // space. With an em of 12 pixels, "一“ ab" is 12 + 4 x 6 = 36 wide.
        for (const char16_t c : text) width += c >= 0x2E80 ? em : em / 2;
        return width;
    }
    // One pixel more than the em, 13 for an em of 12, so that lines stacked by the font's height
    // instead of the line height would land on other rectangles than the tests expect.
    int LineHeight(const FontDesign& font) override { return FontPixelHeight(font, dpiY_) + 1; }

private:
    int dpiY_;
};

// Encodes as UTF-8, so that lines can be compared with narrow literals and printed in failure
// messages. Each UTF-16 unit is encoded by itself in one to three bytes, so the text passed in has
// to do without surrogate pairs.
std::string Narrow(std::u16string_view text) {
    std::string narrow;
    for (const char16_t c : text) {
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes: © (U+00A9) has 0xA9 >> 6 = 2 and low bits 0x29, which gives C2 A9.
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes: 一 (U+4E00) splits into 4, 0x38 and 0, which gives E4 B8 80.
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}

// The brackets make a blank line visible as [] and show where spaces at a break have gone.
std::string Joined(const std::vector<std::u16string>& lines) {
    std::string joined;
    for (const auto& line : lines) joined += "[" + Narrow(line) + "]";
    return joined;
}

// Rectangles are compared as this text so that a failure prints all four edges of both.
std::string Text(const PixelRect& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// The rectangles worked out by hand: twips over 1440/dpi, halves rounded up.
struct RectsAtDpi {
    // Used for both axes; a layout with unequal horizontal and vertical DPI is not covered by this
    // table.
    int dpi;
    // The names ending in InFrame are measured from Frame1's corner. text2OnForm is Text2 again,
    // measured from the form's: at 96 dpi its 96,118 plus Frame1's 10,26 gives 106,144.
    PixelRect client, text1, frame1, text2InFrame, text2OnForm, label4InFrame, label3, command3;
};
// A pixel is 15 twips at 96 dpi, 12 at 120, 10 at 144 and 7.5 at 192. An edge at 150 twips is thus
// at 10, 12.5 and so 13, 15 and 20, which is why the rows can't be had by scaling the first one.
// Label3 ends a few pixels to the right of the client area in each row (387 against 385 at 96
// dpi): the layout doesn't clip a control's rectangle to its surface.
constexpr std::array kRects{
    RectsAtDpi{96,
               {0, 0, 385, 226},
               {106, 126, 193, 142},
               {10, 26, 375, 161},
               {96, 118, 183, 132},
               {106, 144, 193, 158},
               {8, 10, 363, 83},
               {172, 208, 387, 223},
               {272, 168, 375, 199}},
    RectsAtDpi{120,
               {0, 0, 481, 283},
               {133, 158, 242, 178},
               {13, 33, 469, 202},
               {120, 148, 229, 166},
               {133, 181, 242, 199},
               {10, 13, 454, 104},
               {215, 260, 484, 279},
               {340, 210, 469, 249}},
    RectsAtDpi{144,
               {0, 0, 578, 339},
               {159, 189, 290, 213},
               {15, 39, 563, 242},
               {144, 177, 275, 198},
               {159, 216, 290, 237},
               {12, 15, 545, 125},
               {258, 312, 581, 335},
               {408, 252, 563, 299}},
    RectsAtDpi{192,
               {0, 0, 770, 452},
               {212, 252, 386, 284},
               {20, 52, 750, 322},
               {192, 236, 366, 264},
               {212, 288, 386, 316},
               {16, 20, 726, 166},
               {344, 416, 774, 446},
               {544, 336, 750, 398}},
};

TEST(FormLayout, PlacesForm1sWindowsAtEachDpi) {
    for (const RectsAtDpi& expected : kRects) {
        SCOPED_TRACE("at " + std::to_string(expected.dpi) + " dpi");
        FixedWidthMeasure measure(expected.dpi);
        const FormLayout layout(Form1Design(), {expected.dpi, expected.dpi}, measure);
        EXPECT_EQ(Text({0, 0, layout.ClientWidth(), layout.ClientHeight()}), Text(expected.client));
        // Dereferences what Find returns without a check, so the id has to be one that Form1's
        // design contains.
        const auto at = [&](ControlId id) { return *layout.Find(id); };
        EXPECT_EQ(Text(at(ControlId::Text1).rect), Text(expected.text1));
        EXPECT_EQ(Text(at(ControlId::Frame1).rect), Text(expected.frame1));
        EXPECT_EQ(Text(at(ControlId::Text2).rect), Text(expected.text2InFrame));
        // Same control, other origin: rect is relative to the parent, formRect to the form, with
        // the parent's offset added.
        EXPECT_EQ(Text(at(ControlId::Text2).formRect), Text(expected.text2OnForm));
        EXPECT_EQ(Text(at(ControlId::Label4).rect), Text(expected.label4InFrame));
        EXPECT_EQ(Text(at(ControlId::Label3).rect), Text(expected.label3));
        EXPECT_EQ(Text(at(ControlId::Command3).rect), Text(expected.command3));
    }
}

// Each font of Form1 at the usual scalings, as CreateFont's height: the point
// size times the DPI over 72, rounded to the nearest pixel as Windows' MulDiv
// rounds (half away from zero). A font a pixel short shows plainly in the
// button's and the check box's captions.
TEST(FormLayout, FontsTakeTheirRoundedPixelHeightAtEachDpi) {
    struct Heights {
        const char* control;  // a control that carries the font
        float points;
        int at96, at120, at144, at168;
    };
    const Heights cases[] = {
        {"Label4", 9.0f, 12, 15, 18, 21},      // the form's default font
        {"C1", 10.5f, 14, 18, 21, 25},         // 17.5 and 24.5 rounded up
        {"Label1", 14.25f, 19, 24, 29, 33},    // 23.75 and 28.5 up, 33.25 down
        {"Command3", 15.75f, 21, 26, 32, 37},  // 26.25 down, 31.5 and 36.75 up
    };
    const FormDesign& design = Form1Design();
    for (const Heights& c : cases) {
        SCOPED_TRACE(c.control);
        const auto control =
            std::find_if(design.controls.begin(), design.controls.end(),
                         [&](const ControlDesign& d) { return d.name == c.control; });
        ASSERT_NE(control, design.controls.end());
        const FontDesign& font = control->font ? *control->font : design.defaultFont;
        ASSERT_EQ(font.points, c.points) << "the table is for another font";
        EXPECT_EQ(FontPixelHeight(font, 96), c.at96);
        EXPECT_EQ(FontPixelHeight(font, 120), c.at120);
        EXPECT_EQ(FontPixelHeight(font, 144), c.at144);
        EXPECT_EQ(FontPixelHeight(font, 168), c.at168);
    }
}

// A label's surface is the container it is painted on, and nullopt means the form itself. LabelsOn
// and ShapesOn take the same value to pick what to paint there.
TEST(FormLayout, PaintsEachLabelOnItsParentsSurface) {
    FixedWidthMeasure measure(96);
    const FormLayout layout(Form1Design(), {96, 96}, measure);
    for (const ControlId id : {ControlId::Label2, ControlId::Label4, ControlId::Label5,
                               ControlId::Label7_0, ControlId::Label7_1}) {
        EXPECT_EQ(layout.Find(id)->surface, ControlId::Frame1) << static_cast<int>(id);
    }
    for (const ControlId id : {ControlId::Label1, ControlId::Label3, ControlId::Label6,
                               ControlId::Label8, ControlId::L9}) {
        EXPECT_EQ(layout.Find(id)->surface, std::nullopt) << static_cast<int>(id);
    }
    // Bottom of the stack first: Label4 lies lowest in Frame1, Label7(1) highest.
    const auto onFrame = layout.LabelsOn(ControlId::Frame1);
    // Has to stop the test on failure, since front() and back() below need a list that isn't
    // empty. The five are the labels checked against Frame1 above.
    ASSERT_EQ(onFrame.size(), 5u);
    EXPECT_EQ(onFrame.front()->design->id, ControlId::Label4);
    EXPECT_EQ(onFrame.back()->design->id, ControlId::Label7_1);
    ASSERT_EQ(layout.ShapesOn(std::nullopt).size(), 1u);
    EXPECT_TRUE(layout.ShapesOn(ControlId::Frame1).empty());
}

// The order runs across containers: Text1 is followed by Text2, which sits in Frame1. C2 is listed
// although it is disabled in the design; skipping such a stop is left to the key handling, which
// can then follow a control that is enabled later.
TEST(FormLayout, TabOrderIsByTabIndexOfTheControlsThatTakeTheFocus) {
    FixedWidthMeasure measure(96);
    const FormLayout layout(Form1Design(), {96, 96}, measure);
    const std::vector<ControlId> expected{ControlId::Command3, ControlId::C1, ControlId::C2,
                                          ControlId::Text1, ControlId::Text2};
    EXPECT_EQ(layout.TabOrder(), expected);
}

TEST(FormLayout, Label3IsTheLinkWithTheTooltipAtEachDpi) {
    for (const RectsAtDpi& expected : kRects) {
        SCOPED_TRACE("at " + std::to_string(expected.dpi) + " dpi");
        FixedWidthMeasure measure(expected.dpi);
        const FormLayout layout(Form1Design(), {expected.dpi, expected.dpi}, measure);
        const auto regions = layout.HoverRegions();
        // One region means that labels with neither a link nor a tooltip get none. Stopping here
        // also keeps regions[0] valid.
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].label, ControlId::Label3);
        EXPECT_EQ(regions[0].surface, std::nullopt);
        EXPECT_EQ(Text(regions[0].rect), Text(expected.label3));
        EXPECT_TRUE(regions[0].link);
        EXPECT_EQ(regions[0].tooltip, u"点击进入吧！");
        const PixelRect& r = expected.label3;
        // The hit area includes the left and top edges and excludes the right and bottom ones. At
        // 96 dpi Label3 is 172,208 to 387,223, so 386,222 is its last pixel, while 171,208 and
        // 172,223 already miss.
        EXPECT_EQ(layout.LinkAt(std::nullopt, r.left, r.top), ControlId::Label3);
        EXPECT_EQ(layout.LinkAt(std::nullopt, r.right - 1, r.bottom - 1), ControlId::Label3);
        EXPECT_EQ(layout.LinkAt(std::nullopt, r.left - 1, r.top), std::nullopt);
        EXPECT_EQ(layout.LinkAt(std::nullopt, r.left, r.bottom), std::nullopt);
        // Coordinates mean something only together with their surface: the same numbers on Frame1
        // must not find a label that lies on the form.
        EXPECT_EQ(layout.LinkAt(ControlId::Frame1, r.left, r.top), std::nullopt);
    }
}

// One text, the width it is wrapped to and the lines expected, written as Joined prints them.
struct WrapCase {
    const char* name;
    std::u16string_view text;
    int width;  // pixels; the full-width characters are 12, the others 6
    const char* lines;
};
// A line may fill its width exactly: "ab cd" is 5 x 6 = 30 and stays whole at 30, and the space at
// the break belongs to neither line. In "一二三）四" at 36 the first three characters would fit, but ）
// would then begin the next line, so 三 moves down with it. When nothing but punctuation is left to
// break at, or the width is less than one character, the line is cut anyway and still takes at
// least one character, so that wrapping always advances.
const WrapCase kWrapCases[] = {
    {"at a space", u"ab cd ef", 30, "[ab cd][ef]"},
    {"a word that fits the next line moves whole", u"ab cdefg", 30, "[ab][cdefg]"},
    {"a word wider than the line is cut", u"abcdefgh", 30, "[abcde][fgh]"},
    {"between Chinese characters", u"一二三四五", 36, "[一二三][四五]"},
    {"closing punctuation stays with the text before it", u"一二三）四", 36, "[一二][三）四]"},
    {"full-width comma and stop too", u"一二三，四五六。七", 36, "[一二][三，四][五六。][七]"},
    {"opening punctuation goes with the text after it", u"一二（三四", 36, "[一二][（三四]"},
    {"an opening quote before a space does not end a line", u"一“ ab", 30, "[一][“ ab]"},
    {"closing punctuation after a space does not begin a line", u"ab cd ”e", 36, "[ab][cd ”e]"},
    {"nothing but punctuation is cut where it stops fitting", u"！！！！", 24, "[！！][！！]"},
    {"a line narrower than a character takes one each", u"一二", 5, "[一][二]"},
    {"a paragraph's leading spaces stay", u"    一二三四", 48, "[    一二][三四]"},
    {"at line feeds, CR LF too", u"ab\r\ncd\n\nef", 100, "[ab][cd][][ef]"},
    {"text that fits is one line", u"一二三", 36, "[一二三]"},
};

TEST(FormLayout, WrapsTextByItsRules) {
    FixedWidthMeasure measure(96);
    // 9 points are 12 pixels at 96 dpi, which the widths in the table rely on.
    const FontDesign font{"宋体", 9.0f};
    for (const WrapCase& c : kWrapCases) {
        EXPECT_EQ(Joined(WrapText(c.text, c.width, font, measure)), c.lines) << c.name;
    }
}

// The marks that may not begin a line, written out here so that the check doesn't lean on the
// layout's own list.
bool IsClosingPunctuation(char16_t c) {
    return std::u16string_view(u"）！，。、：；”？").find(c) != std::u16string_view::npos;
}

bool IsOpeningPunctuation(char16_t c) {
    return std::u16string_view(u"（“").find(c) != std::u16string_view::npos;
}

TEST(FormLayout, Form1sLabelLinesFitAndKeepPunctuationInPlace) {
    for (const int dpi : {96, 120, 144, 192}) {
        FixedWidthMeasure measure(dpi);
        const FormLayout layout(Form1Design(), {dpi, dpi}, measure);
        for (const ControlLayout& label : layout.Controls()) {
            if (label.design->kind != ControlKind::Label || label.text.empty()) continue;
            const std::string where = "label " +
                                      std::to_string(static_cast<int>(label.design->id)) + " at " +
                                      std::to_string(dpi) + " dpi";
            ASSERT_FALSE(label.lines.empty()) << where;
            int top = label.rect.top;
            for (const TextLine& line : label.lines) {
                EXPECT_LE(measure.Width(*label.font, line.text), label.rect.Width()) << where;
                ASSERT_FALSE(line.text.empty()) << where;
                EXPECT_FALSE(IsClosingPunctuation(line.text.front())) << where << Narrow(line.text);
                EXPECT_FALSE(IsOpeningPunctuation(line.text.back())) << where << Narrow(line.text);
                EXPECT_EQ(line.rect.top, top) << where;
                EXPECT_LT(line.rect.top, label.rect.bottom) << where;
                EXPECT_LE(line.rect.bottom, label.rect.bottom) << where;
                top += measure.LineHeight(*label.font);
            }
        }
    }
}

// A general design: a panel inside a panel, listed before it, with a linked
// label that has a tooltip, partly under another label, and a label with only a
// tooltip on the outer panel.
constexpr ControlDesign kNested[] = {
    ControlDesign{.id = ControlId::C2,
                  .kind = ControlKind::Panel,
                  .parent = ControlId::Frame1,
                  .bounds = {300, 150, 1500, 600},
                  .background = Rgb{1, 2, 3},
                  .tabIndex = 1},
    ControlDesign{.id = ControlId::Label2,
                  .kind = ControlKind::Label,
                  .parent = ControlId::C2,
                  .bounds = {150, 150, 300, 180},
                  .text = "x",
                  .tabIndex = 3},
    ControlDesign{.id = ControlId::Label5,
                  .kind = ControlKind::Label,
                  .parent = ControlId::C2,
                  .bounds = {150, 150, 900, 450},
                  .text = "一二三四五六七八九十",
                  .tabIndex = 2,
                  .link = true,
                  .tooltip = "tip"},
    ControlDesign{.id = ControlId::Label1,
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {300, 900, 600, 150},
                  .text = "y",
                  .tabIndex = 4,
                  .tooltip = "only a tip"},
    ControlDesign{.id = ControlId::Frame1,
                  .kind = ControlKind::Panel,
                  .bounds = {150, 300, 3000, 1500},
                  .background = Rgb{4, 5, 6},
                  .tabIndex = 0},
};
// At 96 dpi, 15 twips a pixel, the client area is 300 x 200, Frame1 starts at 10,20 on the form
// and C2 at 20,10 within Frame1. The 9-point font makes a full-width character 12 pixels wide.
const FormDesign kNestedForm{.title = "nested",
                             .clientWidth = 4500,
                             .clientHeight = 3000,
                             .defaultFont = {"宋体", 9.0f},
                             .controls = kNested};

TEST(FormLayout, ContainersHoldLabelsWithLinksAndTooltipsAtAnyDepth) {
    FixedWidthMeasure measure(96);
    const FormLayout layout(kNestedForm, {96, 96}, measure);
    const auto windowed = layout.WindowedControls();
    ASSERT_EQ(windowed.size(), 2u);
    EXPECT_EQ(windowed[0]->design->id, ControlId::Frame1);
    EXPECT_EQ(windowed[1]->design->id, ControlId::C2);

    const ControlLayout& label = *layout.Find(ControlId::Label5);
    EXPECT_EQ(label.surface, ControlId::C2);
    EXPECT_EQ(Text(label.rect), Text({10, 10, 70, 40}));
    EXPECT_EQ(Text(label.formRect), Text({40, 40, 100, 70}));  // + C2 (20,10) + Frame1 (10,20)
    // 60 pixels wide: five characters a line, 13 pixels a line.
    ASSERT_EQ(label.lines.size(), 2u);
    EXPECT_EQ(Narrow(label.lines[1].text), "六七八九十");
    EXPECT_EQ(Text(label.lines[1].rect), Text({10, 23, 70, 36}));

    // Each label answers the mouse over its own rectangle, in its own
    // surface's coordinates, which are not the form's: the tooltips are
    // registered with the panels' windows.
    struct Region {
        ControlId label;
        ControlId surface;
        PixelRect rect;
        bool link;
        std::u16string_view tooltip;
    };
    const Region expected[] = {
        {ControlId::Label5, ControlId::C2, {10, 10, 70, 40}, true, u"tip"},
        {ControlId::Label1, ControlId::Frame1, {20, 60, 60, 70}, false, u"only a tip"},
    };
    const auto check = [&](const std::vector<HoverRegion>& regions, const char* which) {
        SCOPED_TRACE(which);
        ASSERT_EQ(regions.size(), std::size(expected));
        for (std::size_t i = 0; i < regions.size(); ++i) {
            EXPECT_EQ(regions[i].label, expected[i].label);
            EXPECT_EQ(regions[i].surface, expected[i].surface);
            EXPECT_EQ(Text(regions[i].rect), Text(expected[i].rect));
            EXPECT_EQ(regions[i].link, expected[i].link);
            EXPECT_EQ(regions[i].tooltip, expected[i].tooltip);
        }
    };
    check(layout.HoverRegions(), "where the mouse makes a label answer");
    check(ToolTipRegions(layout), "the tooltips' regions");
    EXPECT_EQ(Text(layout.Find(ControlId::Label1)->formRect), Text({30, 80, 70, 90}));
    // Label2 lies over Label5's top-left corner and is no link.
    EXPECT_EQ(layout.LinkAt(ControlId::C2, 15, 15), std::nullopt);
    EXPECT_EQ(layout.LinkAt(ControlId::C2, 50, 30), ControlId::Label5);
    EXPECT_EQ(layout.LinkAt(std::nullopt, 50, 30), std::nullopt);
}

TEST(FormLayout, CutsALabelAtItsHeight) {
    FixedWidthMeasure measure(96);
    FormLayout layout(kNestedForm, {96, 96}, measure);
    layout.SetLabelText(ControlId::Label5, "一二三四五六七八九十一二三四五六七八九十", measure);
    const ControlLayout& label = *layout.Find(ControlId::Label5);
    // Lines start at 10, 23 and 36 of a box ending at 40: the third is cut to 4 pixels.
    ASSERT_EQ(label.lines.size(), 3u);
    EXPECT_EQ(Text(label.lines[2].rect), Text({10, 36, 70, 40}));
}

TEST(FormLayout, KeepsRunTimeChangesWhenLaidOutAtAnotherDpi) {
    FixedWidthMeasure at96(96), at144(144);
    FormLayout layout(Form1Design(), {96, 96}, at96);
    layout.SetLabelText(ControlId::L9, "1.0.2", at96);
    layout.SetShapeBound(ControlId::S1, Bound::Left, 30);
    layout.SetShapeBound(ControlId::S1, Bound::Width, 5940);
    const FormLayout before = layout;
    EXPECT_EQ(Text(layout.Find(ControlId::S1)->rect), Text({2, 0, 398, 25}));

    layout.Relayout({144, 144}, at144);
    EXPECT_EQ(Text(layout.Find(ControlId::S1)->rect), Text({3, 0, 597, 38}));
    ASSERT_EQ(layout.Find(ControlId::L9)->lines.size(), 1u);
    EXPECT_EQ(layout.Find(ControlId::L9)->lines[0].text, u"1.0.2");

    layout.Relayout({96, 96}, at96);
    ASSERT_EQ(layout.Controls().size(), before.Controls().size());
    for (std::size_t i = 0; i < before.Controls().size(); ++i) {
        const ControlLayout& now = layout.Controls()[i];
        const ControlLayout& then = before.Controls()[i];
        EXPECT_EQ(now.rect, then.rect);
        ASSERT_EQ(now.lines.size(), then.lines.size());
        for (std::size_t k = 0; k < now.lines.size(); ++k) {
            EXPECT_EQ(now.lines[k].text, then.lines[k].text);
            EXPECT_EQ(now.lines[k].rect, then.lines[k].rect);
        }
    }
}

TEST(FormLayout, RefusesChangesThatDoNotFitTheControl) {
    FixedWidthMeasure measure(96);
    FormLayout layout(Form1Design(), {96, 96}, measure);
    EXPECT_THROW(layout.SetLabelText(ControlId::Text1, "x", measure), OperationFailed);
    EXPECT_THROW(layout.SetShapeBound(ControlId::Label3, Bound::Left, 0), OperationFailed);
    EXPECT_THROW(layout.SetShapeBound(ControlId::S1, Bound::Width, -1), OperationFailed);
    EXPECT_THROW(layout.SetShapeBound(ControlId::S1, Bound::Top, std::nanf("")), OperationFailed);
    EXPECT_THROW(layout.SetShapeBound(ControlId::S1, Bound::Top, 1e30f), OperationFailed);
    EXPECT_THROW(DecodeUtf8("\xE4\xB8"), OperationFailed);
    EXPECT_THROW(DecodeUtf8("\xC0\xAF"), OperationFailed);
    EXPECT_EQ(DecodeUtf8("a\xC2\xA9\xE4\xB8\x80\xF0\x9F\x98\x80"), u"a©一😀");
}

TEST(FormDesignTable, Form1CanBeBuilt) {
    EXPECT_EQ(DesignProblems(Form1Design()), std::vector<std::string>{});
}

struct BadField {
    const char* problem;  // part of what DesignProblems says
    ControlDesign control;
};
const BadField kBadFields[] = {
    {"checked",
     {.id = ControlId::Label1, .kind = ControlKind::Label, .tabIndex = 5, .checked = true}},
    {"disabled",
     {.id = ControlId::Label1, .kind = ControlKind::Label, .tabIndex = 5, .enabled = false}},
    {"read-only",
     {.id = ControlId::C1, .kind = ControlKind::CheckBox, .tabIndex = 5, .readOnly = true}},
    {"link", {.id = ControlId::Text2, .kind = ControlKind::TextBox, .tabIndex = 5, .link = true}},
    {"tooltip",
     {.id = ControlId::C1, .kind = ControlKind::CheckBox, .tabIndex = 5, .tooltip = "t"}},
    {"background",
     {.id = ControlId::Label1, .kind = ControlKind::Label, .background = Rgb{}, .tabIndex = 5}},
    {"background",
     {.id = ControlId::Text2, .kind = ControlKind::TextBox, .background = Rgb{}, .tabIndex = 5}},
    {"text colour",
     {.id = ControlId::Command3,
      .kind = ControlKind::PushButton,
      .textColour = Rgb{},
      .tabIndex = 5}},
    {"text colour",
     {.id = ControlId::Frame1, .kind = ControlKind::Panel, .textColour = Rgb{}, .tabIndex = 5}},
    {"fill", {.id = ControlId::S1, .kind = ControlKind::Shape, .background = Rgb{}}},
    {"text", {.id = ControlId::S1, .kind = ControlKind::Shape, .text = "s"}},
    {"font",
     {.id = ControlId::Frame1,
      .kind = ControlKind::Panel,
      .font = &Form1Design().defaultFont,
      .tabIndex = 5}},
    {"outline",
     {.id = ControlId::Label1, .kind = ControlKind::Label, .tabIndex = 5, .outlinePixels = 1}},
    {"tab index", {.id = ControlId::S1, .kind = ControlKind::Shape, .tabIndex = 5}},
    {"tab index", {.id = ControlId::Label1, .kind = ControlKind::Label}},
    {"used twice", {.id = ControlId::Label1, .kind = ControlKind::Label, .tabIndex = 0}},
    {"not a container",
     {.id = ControlId::Label1,
      .kind = ControlKind::Label,
      .parent = ControlId::Text1,
      .tabIndex = 5}},
    {"not a container",
     {.id = ControlId::Label1,
      .kind = ControlKind::Label,
      .parent = ControlId::Label8,
      .tabIndex = 5}},
    {"id is used twice", {.id = ControlId::Text1, .kind = ControlKind::Label, .tabIndex = 5}},
    {"loop",
     {.id = ControlId::Frame1,
      .kind = ControlKind::Panel,
      .parent = ControlId::Frame1,
      .tabIndex = 5}},
};

TEST(FormDesignTable, RefusesWhatAControlsKindDoesNotSupport) {
    const ControlDesign others[] = {
        {.id = ControlId::Text1, .kind = ControlKind::TextBox, .tabIndex = 0},
    };
    for (const BadField& bad : kBadFields) {
        const ControlDesign controls[] = {others[0], bad.control};
        const FormDesign design{.title = "bad", .controls = controls};
        const auto problems = DesignProblems(design);
        ASSERT_EQ(problems.size(), 1u) << bad.problem;
        EXPECT_NE(problems[0].find(bad.problem), std::string::npos)
            << bad.problem << ": " << problems[0];
    }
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
