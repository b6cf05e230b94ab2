#include "platform/form/link_press.h"

namespace palvex {

std::vector<HoverRegion> ToolTipRegions(const FormLayout& layout) {
    std::vector<HoverRegion> regions;
    for (HoverRegion& region : layout.HoverRegions()) {
        if (!region.tooltip.empty()) regions.push_back(std::move(region));
    }
    return regions;
}

// A press anywhere else leaves a press on a link as it was: only the release
// or the capture's loss ends it.
bool LinkPress::Down(std::optional<ControlId> surface, int x, int y, bool formEnabled) {
    if (!formEnabled) return false;
    const std::optional<ControlId> link = layout_.LinkAt(surface, x, y);
    if (!link) return false;
    pressed_ = link;
    return true;
}

LinkPress::Release LinkPress::Up(std::optional<ControlId> surface, int x, int y) {
    const std::optional<ControlId> pressed = pressed_;
    if (!pressed) return {};
    pressed_.reset();
    const bool same = layout_.LinkAt(surface, x, y) == pressed;
    return {true, same ? pressed : std::nullopt};
}

}  // namespace palvex
