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
      hand_(hand),
      press_(layout) {}

HWND LinkLabels::WindowOf(std::optional<ControlId> surface) const {
    for (const Surface& s : surfaces_) {
        if (s.id == surface) return s.window;
    }
    throw OperationFailed("a label's surface has no window");
}

// COMCTL32.DLL is not among the DLLs that Windows always takes from the
// system folder, so it is loaded from there by path, never by its bare name.
// That is version 5, the classic controls: the exe asks for no visual styles.
void LinkLabels::MakeToolTips() {
    triedToolTips_ = true;
    const std::vector<HoverRegion> regions = ToolTipRegions(layout_);
    if (regions.empty()) return;
    commonControls_ = LoadSystemLibrary(L"comctl32.dll");
    if (!commonControls_) ThrowLastError("LoadLibraryExW(comctl32.dll)");
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(commonControls_.get(), "InitCommonControlsEx")));
    const INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES};  // tooltips among them
    if (!init || !init(&classes)) throw OperationFailed("InitCommonControlsEx failed");

    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, form_, nullptr, instance_, nullptr);
    if (!tips_) ThrowLastError("CreateWindowExW(tooltip)");
    for (const HoverRegion& region : regions) {
        std::u16string text = region.tooltip;
        TTTOOLINFOW tool{};
        // Version 5 refuses the larger structure of version 6.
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
    for (const HoverRegion& region : ToolTipRegions(layout_)) {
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
void LinkLabels::RelayToToolTips(HWND surface, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!triedToolTips_) MakeToolTips();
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

std::optional<std::optional<ControlId>> LinkLabels::SurfaceOf(HWND window) const {
    for (const Surface& s : surfaces_) {
        if (s.window == window) return s.id;
    }
    return std::nullopt;
}

bool LinkLabels::OnSetCursor(HWND window, int hitTest) const {
    const auto surface = SurfaceOf(window);
    if (!surface) return false;  // a control's window keeps its own cursor
    POINT at{};
    if (!::GetCursorPos(&at) || !::ScreenToClient(window, &at)) return false;
    if (!ShowsLinkCursor(layout_, *surface, at.x, at.y, hitTest == HTCLIENT)) return false;
    ::SetCursor(hand_);
    return true;
}

void LinkLabels::OnLeftButtonDown(HWND surface, POINT at) {
    const auto id = SurfaceOf(surface);
    if (id && press_.Down(*id, at.x, at.y, ::IsWindowEnabled(form_))) ::SetCapture(surface);
}

std::optional<ControlId> LinkLabels::OnLeftButtonUp(HWND surface, POINT at) {
    const auto id = SurfaceOf(surface);
    if (!id) return std::nullopt;
    const LinkPress::Release release = press_.Up(*id, at.x, at.y);
    if (release.releaseCapture) ::ReleaseCapture();
    return release.clicked;
}

}  // namespace palvex::win32
