// The labels that answer the mouse: the hand cursor over a link, its click
// (the button pressed and released over the same link, with the mouse
// captured in between), and the tooltips, all from the layout's hover regions.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/form/form_layout.h"

namespace palvex::win32 {

class LinkLabels {
public:
    // surfaces: the window of each surface that holds labels, none for the
    // form; hand: the cursor over a link, not destroyed here.
    struct Surface {
        std::optional<ControlId> id;
        HWND window;
    };
    LinkLabels(HINSTANCE instance, HWND form, const FormLayout& layout,
               std::vector<Surface> surfaces, HCURSOR hand);
    LinkLabels(const LinkLabels&) = delete;
    LinkLabels& operator=(const LinkLabels&) = delete;

    // The layout was made again at another DPI.
    void Relayout();

    // Every mouse message of a surface, before anything else sees it.
    void RelayToToolTips(HWND surface, UINT message, WPARAM wParam, LPARAM lParam) const;
    // WM_SETCURSOR for a window under the cursor; true when it took the hand.
    bool OnSetCursor(HWND window, int hitTest) const;
    void OnLeftButtonDown(HWND surface, POINT at);
    // The link clicked, if the press began on the same one.
    std::optional<ControlId> OnLeftButtonUp(HWND surface, POINT at);
    void OnCaptureChanged() { pressed_.reset(); }

private:
    void AddToolTips();
    std::optional<ControlId> LinkAt(HWND surface, POINT at) const;
    HWND WindowOf(std::optional<ControlId> surface) const;

    HINSTANCE instance_;
    HWND form_;
    const FormLayout& layout_;
    std::vector<Surface> surfaces_;
    HWND tips_ = nullptr;  // owned by the form, so it goes when the form goes
    HCURSOR hand_;
    std::optional<ControlId> pressed_;
};

}  // namespace palvex::win32
