// The keyboard in a form, decided without Windows: what Tab, Shift+Tab and
// Enter do, and which control the focus goes back to when the form gets it
// itself. The Windows layer reads the keys and the controls' states, asks,
// and moves the focus or presses the button it is told.
#pragma once

#include <optional>
#include <span>

#include "platform/platform_operations.h"

namespace palvex {

// A control that takes the focus, as it is now.
struct FocusStop {
    ControlId control{};
    bool enabled = true;
    bool visible = true;
};

enum class FormKey { Tab, Enter, Other };

struct KeyDown {
    FormKey key = FormKey::Other;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

struct KeyOutcome {
    bool taken = false;              // the key goes no further, not to the control
    std::optional<ControlId> focus;  // the control that takes the focus
    std::optional<ControlId> press;  // the button pressed
    friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

// A key pressed anywhere in the form. Tab moves the focus to the next stop of
// the tab order that is enabled and visible, Shift+Tab to the one before,
// both round the end; from a control that is none of those stops (or from no
// control) Tab goes to the first and Shift+Tab to the last. With Ctrl or Alt
// held, Tab is not the form's. Enter, whatever else is held, presses the
// default button when it is enabled, without moving the focus; it is taken
// even when there is nothing to press, as a dialog takes it.
KeyOutcome OnFormKey(KeyDown key, std::span<const FocusStop> tabOrder,
                     std::optional<ControlId> focus, std::optional<FocusStop> defaultButton);

// The form itself never keeps the focus: when it gets it, it hands it back to
// the control that had it last, the one it lost the focus from or the one
// that had it when the form was deactivated.
class FocusMemory {
public:
    // The form gave a control the focus.
    void Focused(ControlId control) { last_ = control; }
    // focus: the control of the form that has the focus now, none for another window.
    void Activated(bool active, std::optional<ControlId> focus) {
        if (!active && focus) last_ = focus;
    }
    // lost: the control of the form that had the focus, none for another
    // window. The control to give the focus to, none while none had it.
    std::optional<ControlId> FormFocused(std::optional<ControlId> lost) {
        if (lost) last_ = lost;
        return last_;
    }

private:
    std::optional<ControlId> last_;
};

}  // namespace palvex
