// The order in which the window is laid out again at another DPI, decided
// without Windows: the Windows layer applies the steps one after another.
#pragma once

#include <vector>

#include "platform/dpi.h"
#include "platform/form_events.h"

namespace palvex {

enum class RelayoutStep {
    MakeFonts,        // the FormDesign's fonts at the new DPI's sizes
    LayOut,           // every control from its twips, the labels measured in those fonts
    SetControlFonts,  // each windowed control takes its font of the new size
    DropOldFonts,     // the old fonts, once no control uses them
    PlaceControls,    // each windowed control to its rectangle
    PlaceToolTips,    // the tooltips' regions
    PlaceWindow,      // its outer size for the new client size, as PlanDpiChange says
    Redraw,           // the window and every control
    TellForm,         // Form1 learns its normal size in the new DPI's twips
};

// The window laid out again in its own fonts and controls, at creation (on a
// monitor whose DPI is not the system's) and at each change.
inline std::vector<RelayoutStep> LayoutSteps() {
    using enum RelayoutStep;
    return {MakeFonts, LayOut, SetControlFonts, DropOldFonts, PlaceControls, PlaceToolTips};
}

// A change of DPI that the system announces for the window: nothing for a DPI
// that is none; the layout, then the window in its new size, then (once the
// window is whole) Form1, whose size lock then holds what the window has.
inline std::vector<RelayoutStep> DpiChangeSteps(Dpi dpi, bool whole) {
    if (dpi.x <= 0 || dpi.y <= 0) return {};
    std::vector<RelayoutStep> steps = LayoutSteps();
    steps.push_back(RelayoutStep::PlaceWindow);
    steps.push_back(RelayoutStep::Redraw);
    if (whole) steps.push_back(RelayoutStep::TellForm);
    return steps;
}

// The window's outer size in pixels as Form1 holds it: in the DPI's twips.
inline NormalSize NormalSizeAt(Dpi dpi, int outerWidth, int outerHeight) {
    return {static_cast<float>(outerWidth) * dpi.TwipsPerPixelX(),
            static_cast<float>(outerHeight) * dpi.TwipsPerPixelY()};
}

}  // namespace palvex
