/*
 * Describes the window as constant data: colours and fonts feed the control table, and the control
 * table, the timers and the link cursor feed one form record that Form1Design hands out. Nothing
 * here runs or creates a control. Entries refer to fonts and the cursor by address, so those
 * objects must be defined above their users and live as long as the program, which namespace scope
 * gives them. Order in the control table matters: Text1 overlaps Frame1 without naming it as
 * parent, so it has to stay ahead of it. Start-up later overwrites some values, among them S1's
 * bounds, L9's empty caption and the contents of both text boxes.
 */
#include "app/form1_design.h"

#include <array>

namespace palvex {
namespace {

// Shared by the form's background and the two check boxes, which name a background of their own.
// Changing the shade here keeps them matched; giving only one of them another colour would make
// the boxes stand out as rectangles.
constexpr Rgb kDarkGreen{0, 64, 0};
constexpr Rgb kLightGreen{128, 255, 128};
constexpr Rgb kButtonGreen{0, 192, 0};
constexpr Rgb kOutlineGreen{0, 128, 0};
constexpr Rgb kBrightGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};

// The Windows character-set number for simplified Chinese. Every font in the design carries it,
// the form's default font included.
constexpr int kGb2312Charset = 134;
// Weight on the Windows scale, where 400 is regular, as in the form's default font, and 700 is
// bold.
constexpr int kBold = 700;
constexpr FontDesign kSongSmall{"宋体", 10.5f, kBold, kGb2312Charset};
constexpr FontDesign kSongTitle{"宋体", 14.25f, kBold, kGb2312Charset};
constexpr FontDesign kSongButton{"宋体", 15.75f, kBold, kGb2312Charset};

// Shown by Label4. The pieces are adjacent literals that the compiler joins into one, so the
// PALVEX_ macros must expand to plain string literals; a variable in their place would not
// compile. The pieces meet without a separator, so any space or punctuation between them has to be
// inside the quotes.
constexpr std::string_view kIntroduction =
    "    本软件由（Palvex丶）特制，主要功能是帮助CF在全屏运行时快速最小化、最大化。"
    "欢迎CF玩家互相传播使用；禁止破解、修改或用于非法操作，作者概不负责。"
    "（本软件无木马、插件，放心使用）祝CF玩家游戏愉快！欢迎加入“" PALVEX_CLAN_TAG
    "”YY：" PALVEX_YY_CHANNEL;

// Stacking order within each parent, topmost first.
constexpr std::array kControls{
    ControlDesign{.id = ControlId::Text1,
                  .name = "Text1",
                  .kind = ControlKind::TextBox,
                  .bounds = {1590, 1890, 1305, 240},
                  .text = PALVEX_CLAN_TAG,
                  .tabIndex = 10,
                  .readOnly = true},
    ControlDesign{.id = ControlId::C2,
                  .name = "C2",
                  .kind = ControlKind::CheckBox,
                  .bounds = {150, 2520, 1935, 255},
                  .text = "桌面切换快捷键",
                  .textColour = kWhite,
                  .background = kDarkGreen,
                  .font = &kSongSmall,
                  .tabIndex = 8,
                  .checked = true,
                  .enabled = false},
    ControlDesign{.id = ControlId::Command3,
                  .name = "Command3",
                  .kind = ControlKind::PushButton,
                  .bounds = {4080, 2520, 1545, 465},
                  .text = "我知道了",
                  .background = kButtonGreen,
                  .font = &kSongButton,
                  .tabIndex = 0},
    ControlDesign{.id = ControlId::C1,
                  .name = "C1",
                  .kind = ControlKind::CheckBox,
                  .bounds = {150, 2790, 3735, 285},
                  .text = "最小化时还原桌面分辨率大小",
                  .textColour = kWhite,
                  .background = kDarkGreen,
                  .font = &kSongSmall,
                  .tabIndex = 4,
                  .checked = true},
    ControlDesign{.id = ControlId::Frame1,
                  .name = "Frame1",
                  .kind = ControlKind::Panel,
                  .bounds = {150, 390, 5475, 2025},
                  .text = "Frame1",
                  .background = kLightGreen,
                  .tabIndex = 1},
    ControlDesign{.id = ControlId::Text2,
                  .name = "Text2",
                  .kind = ControlKind::TextBox,
                  .parent = ControlId::Frame1,
                  .bounds = {1440, 1770, 1305, 210},
                  .text = PALVEX_YY_CHANNEL,
                  .tabIndex = 11,
                  .readOnly = true},
    ControlDesign{.id = ControlId::Label7_1,
                  .name = "Label7(1)",
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {420, 1770, 1005, 195},
                  .text = "战 队：Y  Y",
                  .textColour = kBlue,
                  .tabIndex = 13},
    ControlDesign{.id = ControlId::Label7_0,
                  .name = "Label7(0)",
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {150, 1530, 1335, 195},
                  .text = "广东一区：战队",
                  .textColour = kBlue,
                  .tabIndex = 12},
    ControlDesign{.id = ControlId::Label2,
                  .name = "Label2",
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {3510, 1800, 1935, 225},
                  .text = PALVEX_COPYRIGHT_LINE,
                  .textColour = kBlack,
                  .tabIndex = 7},
    ControlDesign{.id = ControlId::Label5,
                  .name = "Label5",
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {270, 1170, 4875, 195},
                  .text = "在使用之前，需要咨询请Q " PALVEX_QQ_NUMBER "  Palvex亲自为您服务！",
                  .textColour = kRed,
                  .tabIndex = 6},
    ControlDesign{.id = ControlId::Label4,
                  .name = "Label4",
                  .kind = ControlKind::Label,
                  .parent = ControlId::Frame1,
                  .bounds = {120, 150, 5325, 1095},
                  .text = kIntroduction,
                  .tabIndex = 5},
    ControlDesign{.id = ControlId::L9,
                  .name = "L9",
                  .kind = ControlKind::Label,
                  .bounds = {960, 3150, 1095, 225},
                  .textColour = kWhite,
                  .tabIndex = 15},
    ControlDesign{.id = ControlId::Label8,
                  .name = "Label8",
                  .kind = ControlKind::Label,
                  .bounds = {150, 3150, 885, 195},
                  .text = "当前版本:",
                  .textColour = kBrightGreen,
                  .tabIndex = 14},
    ControlDesign{.id = ControlId::Label6,
                  .name = "Label6",
                  .kind = ControlKind::Label,
                  .bounds = {2100, 2520, 765, 225},
                  .text = ":F9",
                  .textColour = kWhite,
                  .font = &kSongSmall,
                  .tabIndex = 9},
    ControlDesign{.id = ControlId::Label1,
                  .name = "Label1",
                  .kind = ControlKind::Label,
                  .bounds = {2340, 60, 1275, 315},
                  .text = "软件介绍",
                  .textColour = kWhite,
                  .font = &kSongTitle,
                  .tabIndex = 3},
    ControlDesign{.id = ControlId::Label3,
                  .name = "Label3",
                  .kind = ControlKind::Label,
                  .bounds = {2580, 3120, 3225, 225},
                  .text = "官方网址:" PALVEX_WEBSITE_ADDRESS,
                  .textColour = kWhite,
                  .tabIndex = 2,
                  .link = true,
                  .tooltip = "点击进入吧！"},
    ControlDesign{.id = ControlId::S1,
                  .name = "S1",
                  .kind = ControlKind::Shape,
                  .bounds = {0, 0, 375, 375},
                  .textColour = kOutlineGreen,
                  .outlinePixels = 2},
};

// The hand over Label3: a white pointing hand with a blue cuff, its hotspot
// on the tip of the index finger.
constexpr std::array<Rgb, 16> kStandardPalette{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
// K outline, W white, g the shade of the white, B blue cuff, b its dark stripe.
constexpr std::array<CursorDesign::Symbol, 5> kHandSymbols{{
    {'K', 0},
    {'W', 15},
    {'g', 7},
    {'B', 12},
    {'b', 4},
}};
// One character per pixel, the top row first. A letter is looked up in kHandSymbols, whose number
// is an index into kStandardPalette: 'g' gives 7, which is {192, 192, 192}. Blanks have no entry
// there and stand for no colour. Rows may stop early, since trailing blanks are left out, and the
// first is empty. The array length is fixed at 29: an extra row fails to compile, while a missing
// one silently becomes an empty row at the bottom.
constexpr std::array<std::string_view, 29> kHandRows{
    "",
    "           KK",
    "          KWWK",
    "          KWWK",
    "          KWWK",
    "          KWWK",
    "          KWWK",
    "          KWWKKK",
    "          KWWKWWKKK",
    "          KWWKWWKWWKK",
    "          KWWKWWKWWKWWK",
    "    KKK   KWWKWWKWWKWWK",
    "    KWWK  KWWWWWWWWWWWK",
    "    KWWWK KWWWWWWWWWWWK",
    "     KWWWKKWWWWWWWWWWWK",
    "      KWWWKWWWWWWWWWWWK",
    "      KWWWWWWWWWWWWWWWK",
    "       KWWWWWWWWWWWWWgK",
    "        KWWWWWWWWWWWWgK",
    "        KWWWWWWWWWWWgK",
    "         KWWWWWWWWWWgK",
    "         KWWWWWWWWWgK",
    "          KWWWWWWWWgK",
    "          KKKKKKKKKKK",
    "          KBBBBBBBBBK",
    "          KBBBBBBBBBK",
    "          KbbbbbbbbbK",
    "          KBBBBBBBBBK",
    "          KKKKKKKKKKK",
};
// The hotspot is column 12, row 1, both counted from zero: row 1 has eleven blanks and then KK in
// columns 11 and 12, so it falls on the right-hand K of the fingertip. Shifting the drawing means
// moving these two numbers with it.
constexpr CursorDesign kHandCursor{32, 12, 1, kStandardPalette, kHandSymbols, kHandRows};

// Timer2 is the one entry listed with false, so it does not tick until code switches it on.
// Form1::OnTimer picks the work by id; a timer added here also needs a case there, or its ticks
// match nothing and have no effect.
constexpr std::array kTimers{
    TimerDesign{TimerId::Timer1, 100, true},   TimerDesign{TimerId::Timer2, 500, false},
    TimerDesign{TimerId::Timer3, 60000, true}, TimerDesign{TimerId::Timer4, 1000, true},
    TimerDesign{TimerId::Timer5, 1000, true},
};

// Sizes are in twips, 15 to a pixel at 96 dpi, so the client area is 5775 / 15 = 385 by 3390 / 15
// = 226 pixels. The outer window is larger by its frame, and that outer size is what start-up
// saves for the size lock. Command3 has both the first focus and the default-button role, and its
// click minimizes the window.
constexpr FormDesign kForm1{
    .title = "PalvexCF窗口化 支持全屏最小化、最大化 YY：" PALVEX_YY_CHANNEL,
    .background = kDarkGreen,
    .clientWidth = 5775,
    .clientHeight = 3390,
    // Measured for a 9-point Chinese face: full-width characters 12 pixels at 96 dpi.
    .defaultFont = {"宋体", 9.0f, 400, kGb2312Charset},
    .controls = kControls,
    .timers = kTimers,
    .initialFocus = ControlId::Command3,
    .defaultButton = ControlId::Command3,
    .linkCursor = &kHandCursor,
};

}  // namespace

// Returns the same constant object on every call, so the reference stays valid for the whole run
// and callers cannot alter it. Changes made while the program runs go through the platform's
// operations and never come back into this table.
const FormDesign& Form1Design() {
    return kForm1;
}

}  // namespace palvex
