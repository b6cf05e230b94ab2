/*
 * Puts key presses and focus changes to the form engine's focus rules and carries out the answers
 * with SetFocus and window messages. OnKeyInLoop gathers the present state of the tab stops and
 * the default button, asks OnFormKey, then moves the focus or presses the button. Focus,
 * OnActivate and OnSetFocus share memory_, through which the form, when it gets the focus itself,
 * can pass it back to a control.
 */
#include "platform/windows/keyboard_focus.h"

namespace palvex::win32 {
namespace {

bool KeyHeld(int virtualKey) {
    // The high bit of the state means held down, and it is the sign bit of the SHORT returned.
    return ::GetKeyState(virtualKey) < 0;
}

}  // namespace

bool KeyboardFocus::OnKeyInLoop(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    // Keys meant for a window outside the form are left alone; IsChild also accepts controls
    // nested in a panel.
    if (message.hwnd != form_ && !::IsChild(form_, message.hwnd)) return false;
    const FormKey key = message.wParam == VK_TAB      ? FormKey::Tab
                        : message.wParam == VK_RETURN ? FormKey::Enter
                                                      : FormKey::Other;
    // Ordinary typing leaves here, before the state of the stops is gathered.
    if (key == FormKey::Other) return false;
    std::vector<FocusStop> stops;
    for (const ControlId id : tabOrder_) stops.push_back(StopOf(id));
    const std::optional<FocusStop> defaultButton =
        defaultButton_ ? std::optional(StopOf(*defaultButton_)) : std::nullopt;
    const KeyOutcome outcome =
        OnFormKey({key, KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL), KeyHeld(VK_MENU)}, stops,
                  ControlOf(::GetFocus()), defaultButton);
    if (outcome.focus) MoveFocusTo(WindowOf(*outcome.focus));
    if (outcome.press) Press(*outcome.press);
    return outcome.taken;
}

void KeyboardFocus::Focus(ControlId control) {
    const HWND window = WindowOf(control);
    if (!window) return;
    // Noted first, because SetFocus sends its focus messages before it returns.
    memory_.Focused(control);
    ::SetFocus(window);
}

void KeyboardFocus::OnActivate(bool active) {
    memory_.Activated(active, ControlOf(::GetFocus()));
}

void KeyboardFocus::OnSetFocus(HWND lost) {
    if (const std::optional<ControlId> back = memory_.FormFocused(ControlOf(lost))) {
        ::SetFocus(WindowOf(*back));
    }
}

HWND KeyboardFocus::WindowOf(ControlId control) const {
    for (const Control& c : controls_) {
        if (c.id == control) return c.window;
    }
    return nullptr;
}

// None for a window that is none of the form's controls, or for none.
std::optional<ControlId> KeyboardFocus::ControlOf(HWND window) const {
    if (!window) return std::nullopt;
    for (const Control& c : controls_) {
        if (c.window == window) return c.id;
    }
    return std::nullopt;
}

FocusStop KeyboardFocus::StopOf(ControlId control) const {
    const HWND window = WindowOf(control);
    // A control without a window gives false twice. IsWindowVisible looks at the parents too, so a
    // control on a hidden panel counts as hidden.
    return {control, window && ::IsWindowEnabled(window), window && ::IsWindowVisible(window)};
}

void KeyboardFocus::MoveFocusTo(HWND target) {
    ::SetFocus(target);
    // As a dialog does: a text box entered by Tab has its text selected, and
    // keyboard use shows the focus cues.
    if (::SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        ::SendMessageW(target, EM_SETSEL, 0, -1);
    }
    ::SendMessageW(form_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void KeyboardFocus::Press(ControlId button) {
    // The form gets the same WM_COMMAND that a click on the button sends. It is sent, not posted,
    // so the command has been handled by the time OnKeyInLoop returns.
    const HWND window = WindowOf(button);
    ::SendMessageW(form_, WM_COMMAND, MAKEWPARAM(static_cast<int>(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(window));
}

}  // namespace palvex::win32
