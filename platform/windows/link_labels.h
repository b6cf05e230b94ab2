// The labels that answer the mouse on Win32: the surfaces' mouse messages go
// to the form engine's rules (link_press.h), and the hand cursor, the capture
// and the tooltips follow what they say.
//
// The tooltips are made when the mouse first comes onto a surface, not at
// start-up: until then COMCTL32.DLL, where their window class lives, is not
// loaded at all, and a player who never points at the link never pays for it.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/form/form_layout.h"
#include "platform/form/link_press.h"
#include "platform/windows/win32_support.h"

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

    // Every mouse message of a surface, before anything else sees it; the
    // first one makes the tooltips.
    void RelayToToolTips(HWND surface, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_SETCURSOR for a window under the cursor; true when it took the hand.
    bool OnSetCursor(HWND window, int hitTest) const;
    void OnLeftButtonDown(HWND surface, POINT at);
    // The link clicked, if the press began on the same one.
    std::optional<ControlId> OnLeftButtonUp(HWND surface, POINT at);
    void OnCaptureChanged() { press_.CaptureLost(); }

private:
    // Loads COMCTL32.DLL and makes the tooltip window and its tools, once.
    void MakeToolTips();
    // The surface a window is, if it is one: none inside for the form.
    std::optional<std::optional<ControlId>> SurfaceOf(HWND window) const;
    HWND WindowOf(std::optional<ControlId> surface) const;

    HINSTANCE instance_;
    HWND form_;
    const FormLayout& layout_;
    std::vector<Surface> surfaces_;
    Library commonControls_;  // freed after the form, which destroys the tooltips first
    bool triedToolTips_ = false;
    HWND tips_ = nullptr;  // owned by the form, so it goes when the form goes
    HCURSOR hand_;
    LinkPress press_;
};

}  // namespace palvex::win32
