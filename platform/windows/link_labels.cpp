#include "platform/windows/link_labels.h"

#include <commctrl.h>

#include "platform/windows/win32_support.h"

namespace palvex::win32 {

LinkLabels::LinkLabels(HINSTANCE instance, HWND form, const FormLayout& layout,
                       std::vector<Surface> surfaces, HCURSOR hand)
    : instance_(instance),
      form_(form),
      layout_(layout),
      surfaces_(std::move(surfaces)),
      hand_(hand) {
    AddToolTips();
}

HWND LinkLabels::WindowOf(std::optional<ControlId> surface) const {
    for (const Surface& s : surfaces_) {
        if (s.id == surface) return s.window;
    }
    throw OperationFailed("a label's surface has no window");
}

void LinkLabels::AddToolTips() {
    for (const HoverRegion& region : layout_.HoverRegions()) {
        if (region.tooltip.empty()) continue;
        if (!tips_) {
            tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_, nullptr,
                                      instance_, nullptr);
            if (!tips_) ThrowLastError("CreateWindowExW(tooltip)");
        }
        std::u16string text = region.tooltip;
        TTTOOLINFOW tool{};
        // Without the version 6 common controls the larger structure is refused.
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = 0;  // RelayToToolTips passes the mouse messages on
        tool.hwnd = WindowOf(region.surface);
        tool.uId = static_cast<UINT_PTR>(region.label);
        tool.rect = {region.rect.left, region.rect.top, region.rect.right, region.rect.bottom};
        tool.lpszText = reinterpret_cast<wchar_t*>(text.data());
        if (!::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
            throw OperationFailed("TTM_ADDTOOLW failed");
        }
    }
}

void LinkLabels::Relayout() {
    if (!tips_) return;
    for (const HoverRegion& region : layout_.HoverRegions()) {
        if (region.tooltip.empty()) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = WindowOf(region.surface);
        tool.uId = static_cast<UINT_PTR>(region.label);
        tool.rect = {region.rect.left, region.rect.top, region.rect.right, region.rect.bottom};
        ::SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The tooltips learn of the pointer from the surfaces' own mouse messages.
// The tooltip's own subclassing (TTF_SUBCLASS) would do the same, but it puts a
// lookup of window properties in front of every message the form gets, ten
// timer ticks a second among them, and under Wine each is a server round trip.
void LinkLabels::RelayToToolTips(HWND surface, UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!tips_) return;
    const DWORD position = ::GetMessagePos();
    const MSG relayed{
        surface,
        message,
        wParam,
        lParam,
        static_cast<DWORD>(::GetMessageTime()),
        POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))}};
    ::SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

std::optional<ControlId> LinkLabels::LinkAt(HWND surface, POINT at) const {
    for (const Surface& s : surfaces_) {
        if (s.window == surface) return layout_.LinkAt(s.id, at.x, at.y);
    }
    return std::nullopt;
}

// Only a surface's own client area: the controls keep their own cursors.
bool LinkLabels::OnSetCursor(HWND window, int hitTest) const {
    if (hitTest != HTCLIENT) return false;
    POINT at{};
    if (!::GetCursorPos(&at) || !::ScreenToClient(window, &at)) return false;
    if (!LinkAt(window, at)) return false;
    ::SetCursor(hand_);
    return true;
}

void LinkLabels::OnLeftButtonDown(HWND surface, POINT at) {
    // A press that was queued before the close question disabled the form
    // still arrives, from inside the question's own message loop: taken as a
    // press on the link, it would hold the capture and keep every click from
    // the question's buttons.
    if (!::IsWindowEnabled(form_)) return;
    if (const std::optional<ControlId> link = LinkAt(surface, at)) {
        pressed_ = link;
        ::SetCapture(surface);
    }
}

std::optional<ControlId> LinkLabels::OnLeftButtonUp(HWND surface, POINT at) {
    const std::optional<ControlId> pressed = pressed_;
    if (!pressed) return std::nullopt;
    ::ReleaseCapture();  // resets pressed_
    pressed_.reset();
    return LinkAt(surface, at) == pressed ? pressed : std::nullopt;
}

}  // namespace palvex::win32
