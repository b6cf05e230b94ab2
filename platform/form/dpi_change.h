// What a change of DPI does to the window, decided without Windows: the
// Windows layer asks, then applies the answer.
#pragma once

#include "platform/form/form_layout.h"

namespace palvex {

// The DPI to lay the window out at when it is created: its monitor's where
// the system can say (0 where it cannot: Windows before 10 1607, which has no
// per-window DPI), the system's otherwise. The two differ when the scaling of
// the monitor changed and the player has not signed out since.
inline int DpiAtCreation(int windowDpi, int systemDpi) {
    return windowDpi > 0 ? windowDpi : systemDpi;
}

enum class ShownAs { Normal, Minimized, Maximized };

struct DpiChangePlan {
    PixelRect normal;  // the window's rectangle in its normal state at the new DPI
    bool moveNow;      // else only its restore rectangle takes `normal`
};

// The window keeps its client area in twips: its outer size at the new DPI is
// the layout's client size there with the frame the system draws there
// (`outer`), not the suggested rectangle's size. On Windows the two agree;
// under Wine the frame keeps its pixels at every DPI, and the suggestion,
// scaled from the outer size, would give the client area a few pixels more
// than its twips (582 x 353 for 578 x 339 at 144 dpi). The size lock then
// holds this outer size, in the new DPI's twips.
//
// A normal window moves at once, to the suggested top-left corner. A minimized
// (or maximized) window is left alone: its rectangle is the icon's, and the
// suggestion is the icon's scaled, so applying it would make the icon the
// window. Its restore rectangle takes the new size at the place it had, and
// the window comes back with it when it is restored; the centring places it.
inline DpiChangePlan PlanDpiChange(ShownAs shown, PixelRect suggested, PixelRect restore,
                                   int outerWidth, int outerHeight) {
    const PixelRect& at = shown == ShownAs::Normal ? suggested : restore;
    return {{at.left, at.top, at.left + outerWidth, at.top + outerHeight},
            shown == ShownAs::Normal};
}

}  // namespace palvex
