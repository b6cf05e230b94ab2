// The keyboard in Form1 on Win32: the keys from the message loop and the
// form's focus messages go to the form engine's rules (focus_order.h), and
// the focus moves, or the default button is pressed, as they say.
// IsDialogMessageW does not serve here: it is made for a window of the dialog
// class (or one registered with that class's extra bytes), which Form1, a plain
// window, is not, so the button it presses on Enter is the one DefDlgProc names
// for DM_GETDEFID, giving the focus back when the form is activated is
// DefDlgProc's work, not its own, and it moves the focus on the arrow keys too,
// which these rules leave to the control that has the focus.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/form/focus_order.h"

namespace palvex::win32 {

class KeyboardFocus {
public:
    struct Control {
        ControlId id;
        HWND window;
    };
    // controls: every windowed control of the form; tabOrder: the controls
    // that take the focus, in order; defaultButton: pressed by Enter.
    KeyboardFocus(HWND form, std::vector<Control> controls, std::vector<ControlId> tabOrder,
                  std::optional<ControlId> defaultButton)
        : form_(form),
          controls_(std::move(controls)),
          tabOrder_(std::move(tabOrder)),
          defaultButton_(defaultButton) {}

    // A message from the loop, before it is dispatched: true when it was a key taken here.
    bool OnKeyInLoop(const MSG& message);
    void Focus(ControlId control);
    void OnActivate(bool active);
    void OnSetFocus(HWND lost);

private:
    HWND WindowOf(ControlId control) const;
    std::optional<ControlId> ControlOf(HWND window) const;
    FocusStop StopOf(ControlId control) const;
    void MoveFocusTo(HWND target);
    void Press(ControlId button);

    HWND form_;
    std::vector<Control> controls_;
    std::vector<ControlId> tabOrder_;
    std::optional<ControlId> defaultButton_;
    FocusMemory memory_;
};

}  // namespace palvex::win32
