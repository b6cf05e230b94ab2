// What the mouse does over the labels that answer it, decided without
// Windows: the hand cursor over a link, a link's click and the tooltips'
// regions. The Windows layer feeds in the surfaces' mouse messages, then
// takes or releases the capture and raises the click it is told.
#pragma once

#include <optional>
#include <vector>

#include "platform/form/form_layout.h"

namespace palvex {

// The hand shows over a link in a surface's own client area only: over its
// frame, or over a control's window, the system's cursor stays.
inline bool ShowsLinkCursor(const FormLayout& layout, std::optional<ControlId> surface, int x,
                            int y, bool inClientArea) {
    return inClientArea && layout.LinkAt(surface, x, y).has_value();
}

// The regions a tooltip is shown for: the labels that have one, links or not.
std::vector<HoverRegion> ToolTipRegions(const FormLayout& layout);

// A click on a link: the left button pressed over a link and released over
// the same one, with the mouse captured in between. Losing the capture (to
// another window, or to a modal loop) ends the press without a click.
class LinkPress {
public:
    explicit LinkPress(const FormLayout& layout) : layout_(layout) {}

    // The button went down at a point of a surface; formEnabled: the form
    // takes input now. True when a press began, and the surface takes the
    // capture. A press that was queued before the close question disabled
    // the form still arrives, from inside the question's own message loop:
    // taken as a press on the link, it would hold the capture and keep every
    // click from the question's buttons.
    bool Down(std::optional<ControlId> surface, int x, int y, bool formEnabled);

    struct Release {
        bool releaseCapture = false;       // a press ends: the surface lets the mouse go
        std::optional<ControlId> clicked;  // the link clicked
    };
    // The button went up at a point of the surface that has the capture.
    Release Up(std::optional<ControlId> surface, int x, int y);

    void CaptureLost() { pressed_.reset(); }

private:
    const FormLayout& layout_;
    std::optional<ControlId> pressed_;
};

}  // namespace palvex
