// Form1 on raw Win32: the top-level window and its controls, built from a
// FormDesign; its timers; and the message loop, which also moves the focus in
// the design table's tab order and presses the default button on Enter.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/form_design.h"
#include "platform/form_events.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

// The test driver finds the window by this class and its controls by
// GetDlgItem(static_cast<int>(ControlId)).
inline constexpr const wchar_t* kFormClassName = L"PalvexCF_Form1";
inline constexpr const wchar_t* kPanelClassName = L"PalvexCF_Panel";

class FormWindow {
public:
    // Builds the window hidden, with every control, and starts the timers that
    // the design enables. Events reach `events` only once the window is whole.
    FormWindow(HINSTANCE instance, const FormDesign& design, FormEvents& events);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND Handle() const { return form_; }
    const ScreenDensity& Density() const { return density_; }

    bool TimerEnabled(TimerId timer) const;
    void SetTimerEnabled(TimerId timer, bool enabled);
    void SetShapeBound(ControlId shape, Bound bound, float twips);
    void SetLabelCaption(ControlId label, std::wstring caption);
    void SetTextBoxText(ControlId textBox, const std::wstring& text);
    CheckState CheckBoxValue(ControlId checkBox) const;

    // Centres the window on the screen, shows it in the normal state and gives
    // the focus to the design table's first control.
    void ShowCentred();
    int RunMessageLoop();

private:
    struct Child {  // a control with a window of its own
        const ControlDesign* design;
        HWND window;
    };
    struct Label {  // painted on its parent's surface
        const ControlDesign* design;
        RECT rect;  // in the parent's client coordinates
        std::wstring caption;
        HFONT font;
        COLORREF colour;
    };
    struct Shape {
        const ControlDesign* design;
        TwipsRect bounds;
        Pen pen;
    };
    struct Timer {
        TimerId id;
        UINT intervalMs;
        bool enabled;
    };

    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept;
    LRESULT OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

    void RegisterClasses();
    void CreateFonts();
    void CreateForm();
    void CreateControls();
    void CreateChild(const ControlDesign& control);
    void StackChildren();
    void CreateToolTips();
    void RelayToToolTips(UINT message, WPARAM wParam, LPARAM lParam);
    void StartTimers();

    void OnPaint();
    void OnPanelPaint(HWND panel);
    void PaintLabels(HDC dc, std::optional<ControlId> parent) const;
    void PaintShapes(HDC dc) const;
    std::optional<LRESULT> OnControlNotification(UINT message, WPARAM wParam, LPARAM lParam);
    HBRUSH OnControlColour(HDC dc, HWND control);
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnCommand(int id, int code);
    bool OnSetCursor(HWND window, int hitTest);
    void OnLeftButtonDown(POINT at);
    void OnLeftButtonUp(POINT at);
    void OnTimer(UINT_PTR id);
    void OnClose();
    void OnQueryEndSession();
    void OnActivate(bool active);
    void OnSetFocus(HWND lost);

    bool OnKeyInLoop(const MSG& message);
    void MoveFocus(bool backwards);
    void PressDefaultButton();

    RECT PixelRect(const TwipsRect& bounds) const;
    HFONT FontFor(const FontDesign* font) const;
    HBRUSH BrushFor(Rgb colour);
    const Child* FindChild(ControlId id) const;
    const Child* FindChild(HWND window) const;
    Label& FindLabel(ControlId id);
    const Label* LinkAt(POINT at) const;

    HINSTANCE instance_;
    const FormDesign& design_;
    FormEvents& events_;
    ScreenDensity density_;

    Font defaultFont_;
    // A handful of each: searched in turn, which also keeps std::map's code
    // out of the exe.
    std::vector<std::pair<const FontDesign*, Font>> fonts_;
    std::vector<std::pair<COLORREF, Brush>> brushes_;
    HCURSOR handCursor_ = nullptr;  // a resource: not destroyed
    HWND tips_ = nullptr;           // the labels' tooltips; owned by the form

    std::vector<Child> children_;
    std::vector<Label> labels_;  // stacking order, topmost first
    std::vector<Shape> shapes_;
    std::vector<Timer> timers_;
    std::vector<HWND> tabOrder_;

    HWND form_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::optional<ControlId> pressedLink_;
    bool whole_ = false;  // every control exists: events may be raised

    // Declared last so that it goes first, before the fonts and brushes that
    // its controls still use.
    OwnedWindow ownedForm_;
};

}  // namespace palvex::win32
