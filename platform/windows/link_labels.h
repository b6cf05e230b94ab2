// The labels that answer the mouse on Win32: the surfaces' mouse messages go
// to the form engine's rules (link_press.h), and the hand cursor, the capture
// and the tooltips follow what they say.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/form/form_layout.h"
#include "platform/form/link_press.h"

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
    void OnCaptureChanged() { press_.CaptureLost(); }

private:
    void AddToolTips();
    // The surface a window is, if it is one: none inside for the form.
    std::optional<std::optional<ControlId>> SurfaceOf(HWND window) const;
    HWND WindowOf(std::optional<ControlId> surface) const;

    HINSTANCE instance_;
    HWND form_;
    const FormLayout& layout_;
    std::vector<Surface> surfaces_;
    HWND tips_ = nullptr;  // owned by the form, so it goes when the form goes
    HCURSOR hand_;
    LinkPress press_;
};

}  // namespace palvex::win32
