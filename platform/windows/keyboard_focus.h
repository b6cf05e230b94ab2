// The keyboard in Form1: Tab and Shift+Tab move the focus along the layout's
// tab order (skipping controls that are disabled or hidden), Enter anywhere
// presses the default button, and the form hands the focus back to the
// control that had it last whenever it gets the focus itself.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace palvex::win32 {

class KeyboardFocus {
public:
    // tabStops: the windows in tab order; defaultButton: pressed by Enter, or nullptr.
    KeyboardFocus(HWND form, std::vector<HWND> tabStops, HWND defaultButton)
        : form_(form), tabStops_(std::move(tabStops)), defaultButton_(defaultButton) {}

    // A message from the loop, before it is dispatched: true when it was a key taken here.
    bool OnKeyInLoop(const MSG& message);
    void Focus(HWND control);
    void OnActivate(bool active);
    void OnSetFocus(HWND lost);

private:
    void MoveFocus(bool backwards);
    void PressDefaultButton();

    HWND form_;
    std::vector<HWND> tabStops_;
    HWND defaultButton_;
    HWND lastFocus_ = nullptr;
};

}  // namespace palvex::win32
