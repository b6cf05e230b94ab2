/*
 * Decides what a key does from a snapshot of the controls, changing nothing itself: OnFormKey
 * sorts the keys and TabTarget picks the control for Tab. A default-made outcome leaves the key to
 * the control.
 */
#include "platform/form/focus_order.h"

#include <algorithm>
#include <vector>

namespace palvex {
namespace {

std::optional<ControlId> TabTarget(std::span<const FocusStop> tabOrder,
                                   std::optional<ControlId> focus, bool backwards) {
    std::vector<ControlId> stops;
    for (const FocusStop& stop : tabOrder) {
        if (stop.enabled && stop.visible) stops.push_back(stop.control);
    }
    // Returning here keeps front, back and the remainder below off an empty list.
    if (stops.empty()) return std::nullopt;
    const std::size_t count = stops.size();
    const auto at = std::find(stops.begin(), stops.end(), focus);
    if (!focus || at == stops.end()) return backwards ? stops.back() : stops.front();
    const auto current = static_cast<std::size_t>(at - stops.begin());
    // Adding count - 1 steps back without going below zero: from 0 of 3 stops, (0 + 2) % 3 gives
    // 2, the last.
    return stops[(current + (backwards ? count - 1 : 1)) % count];
}

}  // namespace

KeyOutcome OnFormKey(KeyDown key, std::span<const FocusStop> tabOrder,
                     std::optional<ControlId> focus, std::optional<FocusStop> defaultButton) {
    switch (key.key) {
        case FormKey::Tab:
            if (key.control || key.alt) return {};
            return {true, TabTarget(tabOrder, focus, key.shift), std::nullopt};
        case FormKey::Enter:
            if (defaultButton && defaultButton->enabled) {
                return {true, std::nullopt, defaultButton->control};
            }
            return {true, std::nullopt, std::nullopt};
        case FormKey::Other:
            break;
    }
    return {};
}

}  // namespace palvex
