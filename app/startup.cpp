// The start-up procedure: runs once, when Form1 loads, before it is shown.
// Every step that can fail is guarded.
#include <string>

#include "app/conversions.h"
#include "app/form1_design.h"
#include "app/tool_window.h"

namespace palvex {

// Guarded: the size the size lock keeps, in the window's twips.
void Form1::SaveSize() {
    auto& p = platform_;
    auto& s = state_;
    // A height whose read or rounding throws is never assigned, so savedFormHeight keeps its
    // earlier value; the width has its own guard and is still tried.
    GuardedStep([&] { s.savedFormHeight = RoundHalfToEven(p.FormBound(Bound::Height)); });
    GuardedStep([&] { s.savedFormWidth = RoundHalfToEven(p.FormBound(Bound::Width)); });
}

void Form1::StartUp() {
    auto& p = platform_;
    auto& s = state_;
    GuardedStep([&] {
        if (p.IsAnotherInstanceRunning()) p.EndProgram();
    });
    // Must be done before OnLoad sets startedUp_: from then on LockSize forces the window to these
    // two sizes, and would set it to 0 if they were still zero.
    SaveSize();
    GuardedStep([&] { p.SetShapeBound(ControlId::S1, Bound::Left, 30.0f); });
    GuardedStep([&] { p.SetShapeBound(ControlId::S1, Bound::Top, 30.0f); });
    // Set once from the form's size at load, 6000 twips giving 5600; the resize and DPI handlers
    // leave the shape alone.
    GuardedStep([&] {
        p.SetShapeBound(ControlId::S1, Bound::Height, p.FormBound(Bound::Height) - 400.0f);
    });
    GuardedStep(
        [&] { p.SetShapeBound(ControlId::S1, Bound::Width, p.FormBound(Bound::Width) - 140.0f); });
    // Twips divided by twips per pixel: 15360 at 15 a pixel gives 1024. The division is done in
    // double before rounding.
    GuardedStep(
        [&] { s.desktopWidthPx = RoundHalfToEven(double{p.ScreenWidth()} / p.TwipsPerPixelX()); });
    GuardedStep([&] {
        s.desktopHeightPx = RoundHalfToEven(double{p.ScreenHeight()} / p.TwipsPerPixelY());
    });
    GuardedStep([&] {
        const ProgramVersion v = p.GetProgramVersion();
        p.SetLabelCaption(ControlId::L9, std::to_string(v.major) + "." + std::to_string(v.minor) +
                                             "." + std::to_string(v.revision));
    });
    s.gameInFront = kTrue;
    GuardedStep([&] { p.SetTextBoxText(ControlId::Text1, kClanTag); });
    GuardedStep([&] { p.SetTextBoxText(ControlId::Text2, kVoiceChannel); });
}

}  // namespace palvex
