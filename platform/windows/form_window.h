// Form1 on raw Win32, a shell around its FormLayout: it creates the windows
// the layout places, paints what the layout says, forwards the messages to
// FormEvents as typed events and runs the timers and the message loop. On a
// monitor of another DPI it lays itself out again from the same twips.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/form/close_request.h"
#include "platform/form/dpi_relayout.h"
#include "platform/form/form_design.h"
#include "platform/form/form_layout.h"
#include "platform/form_events.h"
#include "platform/windows/control_drawing.h"
#include "platform/windows/gdi_fonts.h"
#include "platform/windows/hand_cursor.h"
#include "platform/windows/keyboard_focus.h"
#include "platform/windows/link_labels.h"
#include "platform/windows/session_query.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

// The test driver finds the window by this class and its controls by
// GetDlgItem(static_cast<int>(ControlId)).
inline constexpr const wchar_t* kFormClassName = L"PalvexCF_Form1";
inline constexpr const wchar_t* kPanelClassName = L"PalvexCF_Panel";

class FormWindow {
public:
    // Builds the window hidden, with every control, and starts the timers that
    // its FormDesign enables. Events reach `events` only once the window is whole.
    FormWindow(HINSTANCE instance, const FormDesign& design, FormEvents& events);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return form_; }
    // The DPI the window is laid out in now.
    Dpi GetDpi() const { return layout_.GetDpi(); }

    bool TimerEnabled(TimerId timer) const;
    void SetTimerEnabled(TimerId timer, bool enabled);
    void SetShapeBound(ControlId shape, Bound bound, float twips);
    void SetLabelCaption(ControlId label, std::string_view caption);  // UTF-8
    void SetTextBoxText(ControlId textBox, const std::wstring& text);
    CheckState CheckBoxValue(ControlId checkBox) const;

    // Centres the window on the screen, shows it in the normal state and gives
    // the focus to FormDesign::initialFocus.
    void ShowCentred();
    int RunMessageLoop();

private:
    struct Child {  // a control with a window of its own
        const ControlDesign* design;
        HWND window;
    };
    struct Timer {
        TimerId id;
        UINT intervalMs;
        bool enabled;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void RegisterClasses();
    void CreateForm();
    SIZE OuterSize() const;  // the window's, for the layout's client area at its DPI
    void LayOutAt(Dpi dpi);
    void Apply(const std::vector<RelayoutStep>& steps, Dpi dpi, const RECT* suggested);
    void PlaceAfterDpiChange(SIZE outer, const RECT& suggested);
    void CreateChildren();
    void PlaceChildren();

    void Paint(HWND surface, HDC dc, const RECT& area);
    HBRUSH OnControlColour(HDC dc, HWND control);
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnCommand(int id, int code);
    void OnTimer(UINT_PTR id);
    void MakeSessionWindow();
    CloseOutcome OnClose(UINT request);
    void OnDpiChanged(int dpiX, int dpiY, const RECT& suggested);

    const Child* FindChild(ControlId id) const;
    const Child* FindChild(HWND window) const;
    HWND WindowOf(std::optional<ControlId> surface) const;
    std::optional<ControlId> SurfaceOf(HWND window) const;

    HINSTANCE instance_;
    const FormDesign& design_;
    FormEvents& events_;

    std::unique_ptr<GdiFonts> fonts_;
    FormLayout layout_;
    Palette palette_;
    Cursor ownedHandCursor_;
    HCURSOR handCursor_ = nullptr;

    std::vector<Child> children_;
    std::vector<Timer> timers_;
    std::optional<KeyboardFocus> focus_;
    std::optional<LinkLabels> links_;
    std::optional<SessionQueryWindow> session_;  // answers a log-off for the tool

    HWND form_ = nullptr;
    bool whole_ = false;        // every control exists: events may be raised
    bool relayingOut_ = false;  // the window's own move to the new DPI's size

    // Declared last so that it goes first, before the fonts and brushes that
    // its controls still use.
    OwnedWindow ownedForm_;
};

}  // namespace palvex::win32
