#include "platform/windows/form_window.h"

#include <exception>

#include "platform/form/close_request.h"
#include "platform/form/dpi_change.h"
#include "platform/form/dpi_relayout.h"
#include "platform/windows/session_query.h"
#include "platform/windows/startup_marks.h"
#include "resources/resource.h"

namespace palvex::win32 {
namespace {

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;
// Not in MinGW's headers for Windows 7.
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
// A log-off's close request, posted by the session's window.
constexpr UINT kSessionCloseRequest = WM_APP + 1;
// Posted to itself by the form as it is built.
constexpr UINT kMakeSessionWindow = WM_APP + 2;

// The top-left corner of a window of that outer size centred on the screen.
POINT CentredOnScreen(SIZE outer) {
    // On a 1920 by 1080 screen a window of 400 by 300 lands at (760, 390). A window larger than
    // the screen gets a negative corner and sticks out equally on both sides.
    return POINT{(::GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2};
}

POINT PointOf(LPARAM lParam) {
    // The cast to short keeps the sign. While the mouse is captured it can be left of or above the
    // client area: a low word of 0xFFFB must read as -5, not 65531.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

RECT ToRect(const PixelRect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

PixelRect ToPixelRect(const RECT& r) {
    return PixelRect{r.left, r.top, r.right, r.bottom};
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
    if (text.empty()) return text;
    const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

}  // namespace

FormWindow::FormWindow(HINSTANCE instance, const FormDesign& design, FormEvents& events)
    : instance_(instance),
      design_(design),
      events_(events),
      fonts_(std::make_unique<GdiFonts>(design, ReadSystemDpi().y)),
      layout_(design, ReadSystemDpi(), *fonts_) {
    StartupMark("laid out");
    RegisterClasses();
    StartupMark("classes registered");
    CreateForm();
    StartupMark("form created");
    CreateChildren();
    StartupMark("controls created");

    std::vector<KeyboardFocus::Control> controls;
    for (const Child& child : children_) controls.push_back({child.design->id, child.window});
    const std::optional<ControlId> defaultButton =
        FindChild(design_.defaultButton) ? std::optional(design_.defaultButton) : std::nullopt;
    focus_.emplace(form_, std::move(controls), layout_.TabOrder(), defaultButton);

    std::vector<LinkLabels::Surface> surfaces{{std::nullopt, form_}};
    for (const Child& child : children_) {
        if (child.design->kind == ControlKind::Panel)
            surfaces.push_back({child.design->id, child.window});
    }
    links_.emplace(instance_, form_, layout_, std::move(surfaces), handCursor_);
    StartupMark("link tooltips");
    // The session's window is made once the form is up: the start-up need not
    // wait for its thread.
    ::PostMessageW(form_, kMakeSessionWindow, 0, 0);

    for (const TimerDesign& timer : design_.timers) {
        timers_.push_back(Timer{timer.id, static_cast<UINT>(timer.intervalMs), false});
        if (timer.enabledAtStart) SetTimerEnabled(timer.id, true);
    }
    whole_ = true;
}

// The window procedure of the form and of its panels. A failure must not
// unwind into Windows' own frames: whatever leaves a handler ends the program
// here.
LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
    try {
        FormWindow* self = nullptr;
        // WM_NCCREATE carries the pointer given to CreateWindowExW, so the object is tied to the
        // window here. A message that comes earlier, such as WM_GETMINMAXINFO, finds no user data
        // and goes to DefWindowProcW.
        if (message == WM_NCCREATE) {
            self = static_cast<FormWindow*>(
                reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            // Needed before CreateWindowExW returns: the messages sent during creation are
            // compared with form_ in OnMessage. Panels pass through here later and leave it as it
            // is.
            if (!self->form_) self->form_ = window;  // the form is created first
        } else {
            self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        if (self) return self->OnMessage(window, message, wParam, lParam);
    } catch (const std::exception& failure) {
        EndAfterFatalFailure(failure.what());
    } catch (...) {
        EndAfterFatalFailure("unknown exception in the window procedure");
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FormWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (links_ && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        links_->RelayToToolTips(window, message, wParam, lParam);
    }
    // What every surface gets: the form and its panels alike.
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = OnControlColour(reinterpret_cast<HDC>(wParam),
                                               reinterpret_cast<HWND>(lParam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting fills everything
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            if (const HDC dc = ::BeginPaint(window, &paint)) {
                Paint(window, dc, paint.rcPaint);
                ::EndPaint(window, &paint);
            }
            if (window == form_) StartupMark("first paint");
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client{};
            ::GetClientRect(window, &client);
            Paint(window, reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SETCURSOR:
            if (links_ && links_->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) {
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            if (links_) links_->OnLeftButtonDown(window, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (const auto link =
                    links_ ? links_->OnLeftButtonUp(window, PointOf(lParam)) : std::nullopt) {
                if (whole_) events_.OnClick(*link);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (links_) links_->OnCaptureChanged();
            return 0;
    }
    if (window != form_) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_SIZE:
            if (whole_ && !relayingOut_) events_.OnResize();
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_CLOSE:
            OnClose(WM_CLOSE);
            return 0;
        case WM_QUERYENDSESSION:
            if (session_) return TRUE;  // the session's window answers for the tool
            // Before it exists the form asks here; Yes has ended the process.
            OnClose(WM_CLOSE);
            return FALSE;
        case kSessionCloseRequest:
            if (OnClose(kSessionCloseRequest) == CloseOutcome::Cancelled) session_->Refuse();
            return 0;
        case kMakeSessionWindow:
            MakeSessionWindow();
            return 0;
        case WM_ACTIVATE:
            if (focus_) focus_->OnActivate(LOWORD(wParam) != WA_INACTIVE);
            break;
        case WM_SETFOCUS:
            if (focus_) focus_->OnSetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case kDpiChanged:
            OnDpiChanged(LOWORD(wParam), HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Building

void FormWindow::RegisterClasses() {
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    // No background brush is set: OnMessage answers WM_ERASEBKGND itself and Paint does the
    // filling. The icons are loaded with LR_SHARED, so the system owns them and nothing here
    // destroys them.
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = &FormWindow::WindowProc;
    form.hInstance = instance_;
    form.hCursor = arrow;
    form.hIcon = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(IDI_PROGRAM),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    form.hIconSm = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(IDI_PROGRAM),
                                                   IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    form.lpszClassName = kFormClassName;
    if (!::RegisterClassExW(&form)) ThrowLastError("RegisterClassExW(form)");

    WNDCLASSEXW panel{};
    panel.cbSize = sizeof(panel);
    // The same procedure as the form's, so that painting, link clicks and notifications from
    // controls inside a panel all reach OnMessage.
    panel.lpfnWndProc = &FormWindow::WindowProc;
    panel.hInstance = instance_;
    panel.hCursor = arrow;
    panel.lpszClassName = kPanelClassName;
    if (!::RegisterClassExW(&panel)) ThrowLastError("RegisterClassExW(panel)");

    if (design_.linkCursor) ownedHandCursor_ = MakeCursor(*design_.linkCursor);
    // handCursor_ is only a view: either of the cursor that ownedHandCursor_ keeps alive, or of
    // the system's shared hand, which must not be destroyed.
    handCursor_ = ownedHandCursor_ ? ownedHandCursor_.get() : ::LoadCursorW(nullptr, IDC_HAND);
}

// Made where it will be shown, centred, so that showing it needs no move
// unless its size changes before then.
void FormWindow::CreateForm() {
    const SIZE outer = OuterSize();
    const POINT at = CentredOnScreen(outer);
    const std::wstring title = Utf8ToUtf16(design_.title);
    const HWND form =
        ::CreateWindowExW(kFormExStyle, kFormClassName, title.c_str(), kFormStyle, at.x, at.y,
                          outer.cx, outer.cy, nullptr, nullptr, instance_, this);
    if (!form) ThrowLastError("CreateWindowExW(form)");
    ownedForm_.reset(form);
    form_ = form;

    // Laid out at the system DPI so far; the window's monitor may have another,
    // where its scaling changed since the player signed in.
    const int dpi = DpiAtCreation(WindowDpi(form), layout_.GetDpi().y);
    if (dpi == layout_.GetDpi().y) return;
    // No child window exists yet, so this only renews the fonts and the layout; CreateChildren
    // then makes the controls at the new rectangles. The window grows or shrinks from its old
    // corner, and ShowCentred corrects the position later.
    LayOutAt({dpi, dpi});
    const SIZE resized = OuterSize();
    ::SetWindowPos(form, nullptr, 0, 0, resized.cx, resized.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The layout's client area in the frame the system draws around the window:
// the one of the window's own DPI as the system sees it (GetDpiForWindow),
// which on Windows is the DPI of the last WM_DPICHANGED; under Wine it stays
// the system DPI, since Wine does not scale the frame. Before the window
// exists, and where the system cannot say, the system DPI's.
SIZE FormWindow::OuterSize() const {
    const int frameDpi = form_ ? WindowDpi(form_) : 0;
    return OuterSizeAtDpi(layout_.ClientWidth(), layout_.ClientHeight(), kFormStyle, kFormExStyle,
                          frameDpi);
}

// Containers first, so that each control's parent exists; then each
// surface's children are stacked in the order of FormDesign::controls, topmost
// first, which CreateWindowEx does not promise. Windows and Wine put a new
// child below its siblings, as a dialog's controls, so the windows made in
// that order are already stacked; a SetWindowPos costs a round of messages.
void FormWindow::CreateChildren() {
    for (const ControlLayout* control : layout_.WindowedControls()) {
        const ControlDesign& design = *control->design;
        const wchar_t* windowClass = L"BUTTON";
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        switch (design.kind) {
            case ControlKind::CheckBox:
                style |= WS_TABSTOP | BS_AUTOCHECKBOX;
                break;
            case ControlKind::PushButton:
                style |= WS_TABSTOP | BS_OWNERDRAW;  // the face is painted in its own colour
                break;
            case ControlKind::TextBox:
                windowClass = L"EDIT";
                style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
                if (design.readOnly) style |= ES_READONLY;
                exStyle |= WS_EX_CLIENTEDGE;
                break;
            default:  // a panel
                windowClass = kPanelClassName;
                style |= WS_CLIPCHILDREN;
                break;
        }
        const RECT at = ToRect(control->rect);
        const std::wstring text = Utf8ToUtf16(design.text);
        // A text box lays out its text as it gets it: given only once its
        // font is set, the text is laid out once, in that font.
        const bool textBox = design.kind == ControlKind::TextBox;
        const HWND window = ::CreateWindowExW(
            exStyle, windowClass, textBox ? L"" : text.c_str(), style, at.left, at.top,
            at.right - at.left, at.bottom - at.top, WindowOf(control->surface),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(static_cast<int>(design.id))), instance_,
            this);
        if (!window) ThrowLastError("CreateWindowExW(control)");
        children_.push_back(Child{&design, window});
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(design.font)),
                       FALSE);
        if (textBox && !text.empty() && !::SetWindowTextW(window, text.c_str())) {
            ThrowLastError("SetWindowTextW");
        }
        if (design.kind == ControlKind::CheckBox) {
            ::SendMessageW(window, BM_SETCHECK, design.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        if (!design.enabled) ::EnableWindow(window, FALSE);
    }
    StartupMark("child windows created");
    for (const ControlDesign& design : design_.controls) {
        const Child* child = FindChild(design.id);
        if (!child) continue;
        HWND above = HWND_TOP;
        for (const Child& sibling : children_) {
            if (&sibling == child) break;
            if (sibling.design->parent == design.parent) above = sibling.window;
        }
        const HWND now = ::GetWindow(child->window, GW_HWNDPREV);
        if (now == (above == HWND_TOP ? nullptr : above)) continue;
        ::SetWindowPos(child->window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Services

bool FormWindow::TimerEnabled(TimerId timer) const {
    for (const Timer& t : timers_) {
        if (t.id == timer) return t.enabled;
    }
    throw OperationFailed("no such timer");
}

// Enabling a running timer leaves its interval running; enabling a stopped one
// starts a full interval.
void FormWindow::SetTimerEnabled(TimerId timer, bool enabled) {
    for (Timer& t : timers_) {
        if (t.id != timer) continue;
        // Calling SetTimer again for a running id would restart its interval, so an unchanged
        // state must return before that.
        if (t.enabled == enabled) return;
        const auto id = static_cast<UINT_PTR>(static_cast<int>(t.id));
        if (enabled) {
            // A failure throws before the flag is changed, so the timer still counts as stopped
            // and can be enabled again.
            if (!::SetTimer(form_, id, t.intervalMs, nullptr)) ThrowLastError("SetTimer");
        } else {
            ::KillTimer(form_, id);
        }
        t.enabled = enabled;
        return;
    }
    throw OperationFailed("no such timer");
}

void FormWindow::SetShapeBound(ControlId shape, Bound bound, float twips) {
    // A shape has no window of its own. The whole surface is repainted, which also wipes the
    // outline at its old place.
    layout_.SetShapeBound(shape, bound, twips);
    ::InvalidateRect(WindowOf(layout_.Find(shape)->surface), nullptr, TRUE);
}

void FormWindow::SetLabelCaption(ControlId label, std::string_view caption) {
    layout_.SetLabelText(label, caption, *fonts_);
    const ControlLayout& laid = *layout_.Find(label);
    const RECT box = ToRect(laid.rect);
    ::InvalidateRect(WindowOf(laid.surface), &box, TRUE);
}

void FormWindow::SetTextBoxText(ControlId textBox, const std::wstring& text) {
    const Child* child = FindChild(textBox);
    if (!child || child->design->kind != ControlKind::TextBox) {
        throw OperationFailed("no such text box");
    }
    // The text it already shows would only be laid out again.
    if (WindowText(child->window) == text) return;
    if (!::SetWindowTextW(child->window, text.c_str())) ThrowLastError("SetWindowTextW");
}

CheckState FormWindow::CheckBoxValue(ControlId checkBox) const {
    const Child* child = FindChild(checkBox);
    if (!child || child->design->kind != ControlKind::CheckBox) {
        throw OperationFailed("no such check box");
    }
    // The control is asked each time. BS_AUTOCHECKBOX lets it change its own mark on a click, and
    // OnCommand passes no check box clicks on, so no copy of the state is kept here.
    switch (::SendMessageW(child->window, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED:
            return CheckState::Checked;
        case BST_INDETERMINATE:
            return CheckState::Grayed;
        default:
            return CheckState::Unchecked;
    }
}

void FormWindow::ShowCentred() {
    // Measured afresh, since the size may have changed after CreateForm centred the window.
    RECT outer{};
    if (!::GetWindowRect(form_, &outer)) ThrowLastError("GetWindowRect");
    const POINT at = CentredOnScreen({outer.right - outer.left, outer.bottom - outer.top});
    if (at.x != outer.left || at.y != outer.top) {
        ::SetWindowPos(form_, nullptr, at.x, at.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    StartupMark("centred");
    ::ShowWindow(form_, SW_SHOWNORMAL);
    StartupMark("visible");
    ::UpdateWindow(form_);
    focus_->Focus(design_.initialFocus);
}

int FormWindow::RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT, whose wParam is the exit code. An error is -1, which
        // a plain test for non-zero would take for a message.
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) ThrowLastError("GetMessageW");
        // A key that the focus helper has used is neither translated nor dispatched, so the
        // control with the focus does not see it as well.
        if (focus_->OnKeyInLoop(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Painting: a surface's background, then its shapes, then its labels, bottom
// of the stack first, each line where the layout put it.
void FormWindow::Paint(HWND window, HDC dc, const RECT& area) {
    const std::optional<ControlId> surface = SurfaceOf(window);
    // A panel without a background of its own takes the form's.
    const Rgb background =
        surface ? layout_.Find(*surface)->design->background.value_or(design_.background)
                : design_.background;
    ::FillRect(dc, &area, palette_.BrushFor(background));
    {
        // Rectangle fills its inside with the selected brush; the hollow one leaves the background
        // visible within the outline.
        const Selection noFill(dc, ::GetStockObject(NULL_BRUSH));
        for (const ControlLayout* shape : layout_.ShapesOn(surface)) {
            const Selection pen(dc, palette_.PenFor(*shape->design));
            ::Rectangle(dc, shape->rect.left, shape->rect.top, shape->rect.right,
                        shape->rect.bottom);
        }
    }
    ::SetBkMode(dc, TRANSPARENT);
    for (const ControlLayout* label : layout_.LabelsOn(surface)) {
        const Selection font(dc, fonts_->For(label->design->font));
        ::SetTextColor(dc, label->design->textColour ? ToColorRef(*label->design->textColour)
                                                     : ::GetSysColor(COLOR_BTNTEXT));
        // The line breaks were settled by the layout, so each line is drawn singly and GDI does no
        // wrapping. DT_NOPREFIX shows an ampersand as itself instead of underlining the next
        // letter.
        for (const TextLine& line : label->lines) {
            RECT at = ToRect(line.rect);
            ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(line.text.data()),
                        static_cast<int>(line.text.size()), &at,
                        DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
}

HBRUSH FormWindow::OnControlColour(HDC dc, HWND control) {
    const Child* child = FindChild(control);
    return child ? ControlColours(dc, *child->design, palette_) : nullptr;
}

void FormWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Child* child = FindChild(item.hwndItem);
    if (!child || child->design->kind != ControlKind::PushButton) return;
    const ControlDesign& design = *child->design;
    DrawPushButton(item, design, design.id == design_.defaultButton, fonts_->For(design.font),
                   palette_);
}

// Events

void FormWindow::OnCommand(int id, int code) {
    // For example, wParam 0x00000003 gives id 3 and code 0, which is BN_CLICKED. Other codes, such
    // as an edit's change notices, are dropped here, and clicks on check boxes by the test of the
    // kind below.
    if (!whole_ || code != BN_CLICKED) return;
    const Child* child = FindChild(static_cast<ControlId>(id));
    if (child && child->design->kind == ControlKind::PushButton) events_.OnClick(child->design->id);
}

void FormWindow::OnTimer(UINT_PTR id) {
    for (const Timer& timer : timers_) {
        if (static_cast<UINT_PTR>(static_cast<int>(timer.id)) == id) {
            // KillTimer does not remove a WM_TIMER already in the queue. The flag catches that
            // late tick, so a stopped timer raises no event.
            if (whole_ && timer.enabled) events_.OnTimer(timer.id);
            return;
        }
    }
}

// A session's window that cannot be made leaves the log-off to the form,
// which then asks inside the query as long as it is not in menu mode.
void FormWindow::MakeSessionWindow() {
    if (session_) return;
    try {
        session_.emplace(instance_, form_, kSessionCloseRequest);
    } catch (const std::exception&) {
        // session_ stays empty.
    }
}

// The window is never destroyed: not closing means ending the process. A
// request that must come again comes as `request` again.
CloseOutcome FormWindow::OnClose(UINT request) {
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    const bool inMenuMode =
        ::GetGUIThreadInfo(::GetCurrentThreadId(), &input) && (input.flags & GUI_INMENUMODE);
    const CloseRoute route = RouteCloseRequest({whole_, inMenuMode});
    bool cancel = false;
    switch (route) {
        case CloseRoute::EndMenuAndAskAgain:
            ::EndMenu();
            ::PostMessageW(form_, request, 0, 0);
            break;
        case CloseRoute::AskForm:
            events_.OnCloseRequest(cancel);
            break;
        case CloseRoute::EndNow:
            break;
    }
    const CloseOutcome outcome = OutcomeOf(route, cancel);
    if (outcome == CloseOutcome::Ends) EndProcessNow();
    return outcome;
}

// The fonts and the controls at another DPI; the window keeps its size here.
void FormWindow::LayOutAt(Dpi dpi) {
    // No suggested rectangle is at hand here, so Apply gets null for it.
    Apply(LayoutSteps(), dpi, nullptr);
}

// A monitor of another DPI, or the scaling changed under the window (Windows
// may recompute it at a display-mode change, inside the toggle's own switch,
// while the window is minimized): laid out again in every state.
void FormWindow::OnDpiChanged(int dpiX, int dpiY, const RECT& suggested) {
    const Dpi dpi{dpiX, dpiY};
    Apply(DpiChangeSteps(dpi, whole_), dpi, &suggested);
}

// The steps in the order given; `suggested`: the system's rectangle for the
// window at the new DPI, for PlaceWindow.
void FormWindow::Apply(const std::vector<RelayoutStep>& steps, Dpi dpi, const RECT* suggested) {
    // The order of the steps matters. MakeFonts must come before LayOut and SetControlFonts, which
    // use the new fonts through this pointer. DropOldFonts empties it and frees the old set, so it
    // must follow both: until then the controls still hold the old font handles.
    std::unique_ptr<GdiFonts> fonts;
    SIZE outer{};
    for (const RelayoutStep step : steps) {
        switch (step) {
            case RelayoutStep::MakeFonts:
                fonts = std::make_unique<GdiFonts>(design_, dpi.y);
                break;
            case RelayoutStep::LayOut:
                layout_.Relayout(dpi, *fonts);
                break;
            case RelayoutStep::SetControlFonts:
                for (const Child& child : children_) {
                    ::SendMessageW(child.window, WM_SETFONT,
                                   reinterpret_cast<WPARAM>(fonts->For(child.design->font)), FALSE);
                }
                break;
            case RelayoutStep::DropOldFonts:
                fonts_ = std::move(fonts);
                break;
            case RelayoutStep::PlaceControls:
                for (const Child& child : children_) {
                    const RECT at = ToRect(layout_.Find(child.design->id)->rect);
                    ::SetWindowPos(child.window, nullptr, at.left, at.top, at.right - at.left,
                                   at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
                }
                break;
            case RelayoutStep::PlaceToolTips:
                if (links_) links_->Relayout();
                break;
            case RelayoutStep::PlaceWindow:
                // Measured after the new layout and kept for TellForm, which would otherwise
                // report a size of 0 by 0.
                outer = OuterSize();
                PlaceAfterDpiChange(outer, suggested ? *suggested : RECT{});
                break;
            case RelayoutStep::Redraw:
                ::RedrawWindow(form_, nullptr, nullptr,
                               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                break;
            case RelayoutStep::TellForm:
                events_.OnDpiChanged(NormalSizeAt(dpi, outer.cx, outer.cy));
                break;
        }
    }
}

// Moved at once or given its restore rectangle, as PlanDpiChange says. The
// size lock then keeps the normal size in the new DPI's twips.
void FormWindow::PlaceAfterDpiChange(SIZE outer, const RECT& suggested) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(form_, &placement)) ThrowLastError("GetWindowPlacement");
    // The state decides the route below: a window that is not moved at once gets only a new
    // restore rectangle, which it takes up when it returns to normal.
    const ShownAs shown = ::IsIconic(form_)   ? ShownAs::Minimized
                          : ::IsZoomed(form_) ? ShownAs::Maximized
                                              : ShownAs::Normal;
    const DpiChangePlan plan = PlanDpiChange(
        shown, ToPixelRect(suggested), ToPixelRect(placement.rcNormalPosition), outer.cx, outer.cy);
    relayingOut_ = true;
    if (plan.moveNow) {
        ::SetWindowPos(form_, nullptr, plan.normal.left, plan.normal.top, outer.cx, outer.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        placement.rcNormalPosition = ToRect(plan.normal);
        // The placement read from a minimized window says SW_SHOWMINIMIZED, which would activate
        // it when written back.
        if (shown == ShownAs::Minimized) placement.showCmd = SW_SHOWMINNOACTIVE;  // stays iconic
        ::SetWindowPlacement(form_, &placement);
    }
    relayingOut_ = false;
}

// Lookups

const FormWindow::Child* FormWindow::FindChild(ControlId id) const {
    // Null for labels and shapes as well as unknown ids, since only controls with windows are
    // listed; callers test for it or throw.
    for (const Child& child : children_) {
        if (child.design->id == id) return &child;
    }
    return nullptr;
}

const FormWindow::Child* FormWindow::FindChild(HWND window) const {
    for (const Child& child : children_) {
        if (child.window == window) return &child;
    }
    return nullptr;
}

HWND FormWindow::WindowOf(std::optional<ControlId> surface) const {
    if (!surface) return form_;
    const Child* child = FindChild(*surface);
    if (!child) throw OperationFailed("a control's container has no window");
    return child->window;
}

std::optional<ControlId> FormWindow::SurfaceOf(HWND window) const {
    // An empty result means the form, not a failure; a window that is neither the form nor one of
    // its children throws.
    if (window == form_) return std::nullopt;
    const Child* child = FindChild(window);
    if (!child) throw OperationFailed("a window that is no surface of the form");
    return child->design->id;
}

}  // namespace palvex::win32
