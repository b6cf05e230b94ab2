#include "platform/windows/keyboard_focus.h"

#include <algorithm>

namespace palvex::win32 {

bool KeyboardFocus::OnKeyInLoop(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    if (message.hwnd != form_ && !::IsChild(form_, message.hwnd)) return false;
    if (message.wParam == VK_TAB && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
        MoveFocus(::GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    if (message.wParam == VK_RETURN) {
        PressDefaultButton();
        return true;
    }
    return false;
}

void KeyboardFocus::Focus(HWND control) {
    if (!control) return;
    lastFocus_ = control;
    ::SetFocus(control);
}

void KeyboardFocus::OnActivate(bool active) {
    if (active) return;
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(form_, focus)) lastFocus_ = focus;
}

// The form itself never keeps the focus: hand it back to the control that had
// it last.
void KeyboardFocus::OnSetFocus(HWND lost) {
    if (lost && ::IsChild(form_, lost)) lastFocus_ = lost;
    if (lastFocus_ && ::IsWindow(lastFocus_)) ::SetFocus(lastFocus_);
}

void KeyboardFocus::MoveFocus(bool backwards) {
    std::vector<HWND> stops;
    for (HWND window : tabStops_) {
        if (::IsWindowEnabled(window) && ::IsWindowVisible(window)) stops.push_back(window);
    }
    if (stops.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const auto current = std::find(stops.begin(), stops.end(), ::GetFocus()) - stops.begin();
    std::ptrdiff_t next = 0;
    if (current == count) {
        next = backwards ? count - 1 : 0;
    } else {
        next = (current + (backwards ? count - 1 : 1)) % count;
    }
    const HWND target = stops[static_cast<std::size_t>(next)];
    ::SetFocus(target);
    // As a dialog does: a text box entered by Tab has its text selected, and
    // keyboard use shows the focus cues.
    if (::SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        ::SendMessageW(target, EM_SETSEL, 0, -1);
    }
    ::SendMessageW(form_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// Enter anywhere in the window presses the default button, without moving
// the focus to it.
void KeyboardFocus::PressDefaultButton() {
    if (!defaultButton_ || !::IsWindowEnabled(defaultButton_)) return;
    ::SendMessageW(form_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(defaultButton_), BN_CLICKED),
                   reinterpret_cast<LPARAM>(defaultButton_));
}

}  // namespace palvex::win32
