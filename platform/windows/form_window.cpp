#include "platform/windows/form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>

#include "resources/resource.h"

namespace palvex::win32 {
namespace {

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;

COLORREF ToColorRef(Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

bool IsWindowed(ControlKind kind) {
    return kind == ControlKind::CheckBox || kind == ControlKind::TextBox ||
           kind == ControlKind::PushButton || kind == ControlKind::Panel;
}

// Labels and the panel never take the focus.
bool TakesFocus(ControlKind kind) {
    return kind == ControlKind::CheckBox || kind == ControlKind::TextBox ||
           kind == ControlKind::PushButton;
}

template <class Object>
Object* ObjectOf(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* object =
            static_cast<Object*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    return reinterpret_cast<Object*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Chinese text has no spaces: a line may break beside any of its characters.
bool IsCjk(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool MayBreakBefore(std::wstring_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return false;
    const wchar_t before = text[at - 1];
    const wchar_t after = text[at];
    return before == L' ' || after == L' ' || IsCjk(before) || IsCjk(after);
}

// Splits text into the lines that fit `width` pixels in the selected font:
// at spaces and beside Chinese characters, and inside a word only when the word
// alone is wider than the line. The system's own word break differs between
// Windows and Wine for text without spaces; this one is the same on both.
std::vector<std::wstring_view> WrapLines(HDC dc, std::wstring_view text, int width) {
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
        do {
            int fit = 0;
            SIZE extent{};
            ::GetTextExtentExPointW(dc, paragraph.data(), static_cast<int>(paragraph.size()), width,
                                    &fit, nullptr, &extent);
            auto cut = static_cast<std::size_t>(std::max(fit, 0));
            if (cut < paragraph.size()) {
                std::size_t opportunity = cut;
                while (opportunity > 0 && !MayBreakBefore(paragraph, opportunity)) --opportunity;
                cut = opportunity > 0 ? opportunity : std::max<std::size_t>(cut, 1);
            }
            std::wstring_view line = paragraph.substr(0, cut);
            while (!line.empty() && line.back() == L' ') line.remove_suffix(1);
            lines.push_back(line);
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == L' ') paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        start = end + 1;
    }
    return lines;
}

// Common Controls 6 draw a themed check box's caption in the visual style's
// colour, whatever WM_CTLCOLORSTATIC sets: C1's white on dark green would
// turn black. A themed text box trades its sunken edge for a flat frame.
// Without a visual style a control is drawn the classic way, in the colours
// set here and with a sunken edge.
// uxtheme.dll is not among the DLLs that Windows always takes from the system
// folder, so it is loaded from there by path; without it there is no visual
// style to turn off.
void TurnOffVisualStyles(const std::vector<HWND>& controls) {
    if (controls.empty()) return;
    const Library uxtheme = LoadSystemLibrary(L"uxtheme.dll");
    if (!uxtheme) return;
    using SetWindowThemeFunction = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    const auto setWindowTheme = reinterpret_cast<SetWindowThemeFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(uxtheme.get(), "SetWindowTheme")));
    if (!setWindowTheme) return;
    // A blank that names no class of the visual style, as Windows documents;
    // Wine ignores a truly empty one.
    for (const HWND control : controls) setWindowTheme(control, L" ", L" ");
}

}  // namespace

FormWindow::FormWindow(HINSTANCE instance, const FormDesign& design, FormEvents& events)
    : instance_(instance), design_(design), events_(events), density_(ReadScreenDensity()) {
    // COMCTL32.DLL is imported, not loaded by path: the manifest's dependency on
    // Common Controls 6 makes the loader take it from the side-by-side store
    // (and the version 6 that the manifest asks for is not in system32).
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&common);
    RegisterClasses();
    CreateFonts();
    CreateForm();
    CreateControls();
    StackChildren();
    CreateToolTips();
    StartTimers();
    whole_ = true;
}

// Window procedures

namespace {

// A failure must not unwind into Windows' own frames: whatever leaves a
// handler ends the program here.
template <class Handler>
LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 Handler&& handler) noexcept {
    try {
        if (FormWindow* self = ObjectOf<FormWindow>(window, message, lParam)) {
            return handler(*self);
        }
    } catch (const std::exception& failure) {
        EndAfterFatalFailure(failure.what());
    } catch (...) {
        EndAfterFatalFailure("unknown exception in the window procedure");
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK FormWindow::FormProc(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
    return Dispatch(window, message, wParam, lParam, [&](FormWindow& self) {
        if (message == WM_NCCREATE) self.form_ = window;
        return self.OnFormMessage(message, wParam, lParam);
    });
}

LRESULT CALLBACK FormWindow::PanelProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    return Dispatch(window, message, wParam, lParam, [&](FormWindow& self) {
        return self.OnPanelMessage(window, message, wParam, lParam);
    });
}

// What a control tells its parent, the form or the panel alike.
std::optional<LRESULT> FormWindow::OnControlNotification(UINT message, WPARAM wParam,
                                                         LPARAM lParam) {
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
    }
    return std::nullopt;
}

LRESULT FormWindow::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        RelayToToolTips(message, wParam, lParam);
    if (auto handled = OnControlNotification(message, wParam, lParam)) return *handled;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills everything
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_SETCURSOR:
            if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
            break;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLeftButtonUp(PointOf(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            pressedLink_.reset();
            return 0;
        case WM_SIZE:
            if (whole_) events_.OnResize();
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_QUERYENDSESSION:
            OnQueryEndSession();
            return FALSE;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            break;
        case WM_SETFOCUS:
            OnSetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
    }
    return ::DefWindowProcW(form_, message, wParam, lParam);
}

LRESULT FormWindow::OnPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto handled = OnControlNotification(message, wParam, lParam)) return *handled;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            OnPanelPaint(panel);
            return 0;
    }
    return ::DefWindowProcW(panel, message, wParam, lParam);
}

// Building

void FormWindow::RegisterClasses() {
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);

    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = &FormWindow::FormProc;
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
    panel.lpfnWndProc = &FormWindow::PanelProc;
    panel.hInstance = instance_;
    panel.hCursor = arrow;
    panel.lpszClassName = kPanelClassName;
    if (!::RegisterClassExW(&panel)) ThrowLastError("RegisterClassExW(panel)");

    handCursor_ = ::LoadCursorW(instance_, MAKEINTRESOURCEW(IDC_HAND_POINTER));
    if (!handCursor_) handCursor_ = ::LoadCursorW(nullptr, IDC_HAND);
}

void FormWindow::CreateFonts() {
    const auto create = [this](const FontDesign& font) {
        const int height =
            -static_cast<int>(std::lround(font.points * static_cast<float>(density_.dpiY) / 72.0f));
        const std::wstring face = Utf8ToUtf16(font.face);
        Font created(::CreateFontW(height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                                   static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
        if (!created) ThrowLastError("CreateFontW");
        return created;
    };
    defaultFont_ = create(design_.defaultFont);
    for (const ControlDesign& control : design_.controls) {
        const auto same = [&](const auto& created) { return created.first == control.font; };
        if (control.font && std::none_of(fonts_.begin(), fonts_.end(), same)) {
            fonts_.emplace_back(control.font, create(*control.font));
        }
    }
}

void FormWindow::CreateForm() {
    RECT outer{0, 0, TwipsToPixels(design_.clientWidth, density_.TwipsPerPixelX()),
               TwipsToPixels(design_.clientHeight, density_.TwipsPerPixelY())};
    if (!::AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle)) {
        ThrowLastError("AdjustWindowRectEx");
    }
    const std::wstring title = Utf8ToUtf16(design_.title);
    const HWND form = ::CreateWindowExW(
        kFormExStyle, kFormClassName, title.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_, this);
    if (!form) ThrowLastError("CreateWindowExW(form)");
    ownedForm_.reset(form);
    form_ = form;
}

void FormWindow::CreateControls() {
    // Form1's own controls first, so that the panel exists before its children.
    for (const std::optional<ControlId> pass :
         {std::optional<ControlId>(), std::optional(ControlId::Frame1)}) {
        for (const ControlDesign& control : design_.controls) {
            if (control.parent != pass) continue;
            if (IsWindowed(control.kind)) {
                CreateChild(control);
            } else if (control.kind == ControlKind::Label) {
                const COLORREF colour = control.textColour ? ToColorRef(*control.textColour)
                                                           : ::GetSysColor(COLOR_BTNTEXT);
                labels_.push_back(Label{&control, PixelRect(control.bounds),
                                        Utf8ToUtf16(control.text), FontFor(control.font), colour});
            } else if (control.kind == ControlKind::Shape) {
                const COLORREF colour =
                    control.textColour ? ToColorRef(*control.textColour) : RGB(0, 0, 0);
                Pen pen(::CreatePen(PS_INSIDEFRAME, std::max(control.outlinePixels, 1), colour));
                if (!pen) ThrowLastError("CreatePen");
                shapes_.push_back(Shape{&control, control.bounds, std::move(pen)});
            }
        }
    }

    std::vector<HWND> classic;
    std::vector<const ControlDesign*> focusable;
    for (const Child& child : children_) {
        const ControlDesign& design = *child.design;
        if (design.kind == ControlKind::CheckBox || design.kind == ControlKind::TextBox) {
            classic.push_back(child.window);
        }
        // By tab index, and in FormDesign::controls' order for equal indexes: sorted as
        // they come, which needs none of std::stable_sort's code in the exe.
        if (TakesFocus(design.kind)) {
            auto at = focusable.end();
            while (at != focusable.begin() && (*(at - 1))->tabIndex > design.tabIndex) --at;
            focusable.insert(at, &design);
        }
    }
    TurnOffVisualStyles(classic);
    for (const ControlDesign* control : focusable)
        tabOrder_.push_back(FindChild(control->id)->window);
}

void FormWindow::CreateChild(const ControlDesign& control) {
    const wchar_t* windowClass = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (control.kind) {
        case ControlKind::CheckBox:
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            break;
        case ControlKind::PushButton:
            style |= WS_TABSTOP | BS_OWNERDRAW;  // the face is painted in its own colour
            break;
        case ControlKind::TextBox:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
            if (control.readOnly) style |= ES_READONLY;
            exStyle |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Panel:
            windowClass = kPanelClassName;
            style |= WS_CLIPCHILDREN;
            break;
        default:
            return;
    }
    HWND parent = form_;
    if (control.parent == ControlId::Frame1) parent = FindChild(ControlId::Frame1)->window;

    const RECT at = PixelRect(control.bounds);
    const std::wstring text = Utf8ToUtf16(control.text);
    const HWND window = ::CreateWindowExW(
        exStyle, windowClass, text.c_str(), style, at.left, at.top, at.right - at.left,
        at.bottom - at.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(static_cast<int>(control.id))), instance_,
        this);
    if (!window) ThrowLastError("CreateWindowExW(control)");
    children_.push_back(Child{&control, window});

    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control.font)), FALSE);
    if (control.kind == ControlKind::CheckBox) {
        ::SendMessageW(window, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (!control.enabled) ::EnableWindow(window, FALSE);
}

// The design lists each parent's controls topmost first; CreateWindowEx does
// not promise an order, so it is set here.
void FormWindow::StackChildren() {
    HWND above = HWND_TOP;
    for (const Child& child : children_) {
        if (child.design->parent != std::nullopt) continue;
        ::SetWindowPos(child.window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = child.window;
    }
}

// The tooltips learn of the pointer from the form's own mouse messages. The
// tooltip's own subclassing (TTF_SUBCLASS) would do the same, but it puts a
// lookup of window properties in front of every message the form gets, ten
// timer ticks a second among them, and under Wine each is a server round trip.
void FormWindow::RelayToToolTips(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!tips_) return;
    const MSG relayed{form_,
                      message,
                      wParam,
                      lParam,
                      static_cast<DWORD>(::GetMessageTime()),
                      PointOf(static_cast<LPARAM>(::GetMessagePos()))};
    ::SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void FormWindow::CreateToolTips() {
    for (const Label& label : labels_) {
        if (label.design->tooltip.empty() || label.design->parent != std::nullopt) continue;
        if (!tips_) {
            // Owned by the form, so it goes when the form goes.
            tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_, nullptr,
                                      instance_, nullptr);
            if (!tips_) ThrowLastError("CreateWindowExW(tooltip)");
        }
        std::wstring text = Utf8ToUtf16(label.design->tooltip);
        TTTOOLINFOW tool{};
        // Without the version 6 common controls the larger structure is refused.
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = 0;  // RelayToToolTips passes the mouse messages on
        tool.hwnd = form_;
        tool.uId = static_cast<UINT_PTR>(label.design->id);
        tool.rect = label.rect;
        tool.lpszText = text.data();
        if (!::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
            throw OperationFailed("TTM_ADDTOOLW failed");
        }
    }
}

void FormWindow::StartTimers() {
    for (const TimerDesign& timer : design_.timers) {
        timers_.push_back(Timer{timer.id, static_cast<UINT>(timer.intervalMs), false});
        if (timer.enabledAtStart) SetTimerEnabled(timer.id, true);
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
        if (t.enabled == enabled) return;
        const auto id = static_cast<UINT_PTR>(static_cast<int>(t.id));
        if (enabled) {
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
    if (!std::isfinite(twips)) throw OperationFailed("shape bound is not a number");
    const bool isSize = bound == Bound::Width || bound == Bound::Height;
    if (isSize && twips < 0) throw OperationFailed("negative shape size");
    for (Shape& s : shapes_) {
        if (s.design->id != shape) continue;
        float& target = bound == Bound::Left    ? s.bounds.left
                        : bound == Bound::Top   ? s.bounds.top
                        : bound == Bound::Width ? s.bounds.width
                                                : s.bounds.height;
        const float density = bound == Bound::Left || bound == Bound::Width
                                  ? density_.TwipsPerPixelX()
                                  : density_.TwipsPerPixelY();
        TwipsToPixels(twips, density);  // fails here rather than when painting
        target = twips;
        ::InvalidateRect(form_, nullptr, TRUE);
        return;
    }
    throw OperationFailed("no such shape");
}

void FormWindow::SetLabelCaption(ControlId label, std::wstring caption) {
    Label& target = FindLabel(label);
    target.caption = std::move(caption);
    const HWND surface =
        target.design->parent == ControlId::Frame1 ? FindChild(ControlId::Frame1)->window : form_;
    ::InvalidateRect(surface, &target.rect, TRUE);
}

void FormWindow::SetTextBoxText(ControlId textBox, const std::wstring& text) {
    const Child* child = FindChild(textBox);
    if (!child || child->design->kind != ControlKind::TextBox) {
        throw OperationFailed("no such text box");
    }
    if (!::SetWindowTextW(child->window, text.c_str())) ThrowLastError("SetWindowTextW");
}

CheckState FormWindow::CheckBoxValue(ControlId checkBox) const {
    const Child* child = FindChild(checkBox);
    if (!child || child->design->kind != ControlKind::CheckBox) {
        throw OperationFailed("no such check box");
    }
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
    RECT outer{};
    if (!::GetWindowRect(form_, &outer)) ThrowLastError("GetWindowRect");
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    ::SetWindowPos(form_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(form_, SW_SHOWNORMAL);
    ::UpdateWindow(form_);
    if (const Child* first = FindChild(design_.initialFocus)) {
        lastFocus_ = first->window;
        ::SetFocus(first->window);
    }
}

int FormWindow::RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) ThrowLastError("GetMessageW");
        if (OnKeyInLoop(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Painting

void FormWindow::OnPaint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(form_, &paint);
    if (!dc) return;
    ::FillRect(dc, &paint.rcPaint, BrushFor(design_.background));
    PaintShapes(dc);
    PaintLabels(dc, std::nullopt);
    ::EndPaint(form_, &paint);
}

void FormWindow::OnPanelPaint(HWND panel) {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(panel, &paint);
    if (!dc) return;
    const Child* frame = FindChild(panel);
    const Rgb background =
        frame && frame->design->background ? *frame->design->background : design_.background;
    ::FillRect(dc, &paint.rcPaint, BrushFor(background));
    PaintLabels(dc, ControlId::Frame1);
    ::EndPaint(panel, &paint);
}

void FormWindow::PaintShapes(HDC dc) const {
    const Selection noFill(dc, ::GetStockObject(NULL_BRUSH));
    for (const Shape& shape : shapes_) {
        const RECT at = PixelRect(shape.bounds);
        const Selection pen(dc, shape.pen.get());
        ::Rectangle(dc, at.left, at.top, at.right, at.bottom);
    }
}

// Bottom of the stack first, so that upper labels are drawn over lower ones.
// Each label's text wraps at its width and is cut off at its height.
void FormWindow::PaintLabels(HDC dc, std::optional<ControlId> parent) const {
    ::SetBkMode(dc, TRANSPARENT);
    for (auto label = labels_.rbegin(); label != labels_.rend(); ++label) {
        if (label->design->parent != parent || label->caption.empty()) continue;
        const Selection font(dc, label->font);
        ::SetTextColor(dc, label->colour);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        const RECT& box = label->rect;
        int top = box.top;
        for (const std::wstring_view line : WrapLines(dc, label->caption, box.right - box.left)) {
            if (top >= box.bottom) break;
            RECT at{box.left, top, box.right, std::min<LONG>(top + metrics.tmHeight, box.bottom)};
            ::DrawTextW(dc, line.data(), static_cast<int>(line.size()), &at,
                        DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            top += metrics.tmHeight;
        }
    }
}

HBRUSH FormWindow::OnControlColour(HDC dc, HWND control) {
    const Child* child = FindChild(control);
    if (!child) return nullptr;
    const ControlDesign& design = *child->design;
    if (design.kind == ControlKind::TextBox) {
        // A read-only edit asks as a static control; answer as an editable one
        // so that it keeps the window colours rather than looking greyed.
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return ::GetSysColorBrush(COLOR_WINDOW);
    }
    if (design.kind == ControlKind::CheckBox && design.background) {
        if (design.textColour) ::SetTextColor(dc, ToColorRef(*design.textColour));
        ::SetBkColor(dc, ToColorRef(*design.background));
        return BrushFor(*design.background);
    }
    return nullptr;
}

// The graphical push button: its face in its own colour, the caption centred
// in the button-text colour, the default button's thicker frame.
void FormWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const Child* child = FindChild(item.hwndItem);
    if (!child || child->design->kind != ControlKind::PushButton) return;
    const ControlDesign& design = *child->design;
    const HDC dc = item.hDC;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT face = item.rcItem;

    if (design.id == design_.defaultButton) {
        ::FrameRect(dc, &face, ::GetSysColorBrush(COLOR_WINDOWFRAME));
        ::InflateRect(&face, -1, -1);
    }
    ::FillRect(
        dc, &face,
        design.background ? BrushFor(*design.background) : ::GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        ::FrameRect(dc, &face, ::GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        ::DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
    }

    wchar_t caption[256] = {};
    const int length = ::GetWindowTextW(item.hwndItem, caption, 256);
    RECT text = face;
    if (pressed) ::OffsetRect(&text, 1, 1);
    const Selection font(dc, FontFor(design.font));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc,
                   ::GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ::DrawTextW(dc, caption, length, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = face;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
}

// Events

void FormWindow::OnCommand(int id, int code) {
    if (!whole_ || code != BN_CLICKED) return;
    const Child* child = FindChild(static_cast<ControlId>(id));
    if (child && child->design->kind == ControlKind::PushButton) events_.OnClick(child->design->id);
}

bool FormWindow::OnSetCursor(HWND window, int hitTest) {
    // Only the form's own surface: the controls keep their own cursors.
    if (window != form_ || hitTest != HTCLIENT) return false;
    POINT at{};
    if (!::GetCursorPos(&at) || !::ScreenToClient(form_, &at)) return false;
    if (!LinkAt(at)) return false;
    ::SetCursor(handCursor_);
    return true;
}

// A link label is clicked when the button goes down and comes up over it.
void FormWindow::OnLeftButtonDown(POINT at) {
    // A press that was queued before the close question disabled the form
    // still arrives, from inside the question's own message loop: taken as a
    // press on the link, it would hold the capture and keep every click from
    // the question's buttons.
    if (!::IsWindowEnabled(form_)) return;
    if (const Label* link = LinkAt(at)) {
        pressedLink_ = link->design->id;
        ::SetCapture(form_);
    }
}

void FormWindow::OnLeftButtonUp(POINT at) {
    const std::optional<ControlId> pressed = pressedLink_;
    if (!pressed) return;
    ::ReleaseCapture();  // resets pressedLink_
    const Label* link = LinkAt(at);
    if (whole_ && link && link->design->id == *pressed) events_.OnClick(*pressed);
}

void FormWindow::OnTimer(UINT_PTR id) {
    for (const Timer& timer : timers_) {
        if (static_cast<UINT_PTR>(static_cast<int>(timer.id)) == id) {
            if (whole_ && timer.enabled) events_.OnTimer(timer.id);
            return;
        }
    }
}

// The window is never destroyed: not closing means ending the process.
void FormWindow::OnClose() {
    // A close request that comes while the form is in its keyboard menu mode
    // (Alt pressed and released) would ask its question inside the menu's
    // loop, which keeps the mouse from the question's buttons: the menu ends
    // first and the request comes again once its loop has returned.
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    if (::GetGUIThreadInfo(::GetCurrentThreadId(), &input) && (input.flags & GUI_INMENUMODE)) {
        ::EndMenu();
        ::PostMessageW(form_, WM_CLOSE, 0, 0);
        return;
    }
    bool cancel = false;
    if (whole_) events_.OnCloseRequest(cancel);
    if (!cancel) EndProcessNow();
}

void FormWindow::OnQueryEndSession() {
    OnClose();
}

void FormWindow::OnActivate(bool active) {
    if (active) return;
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(form_, focus)) lastFocus_ = focus;
}

// The form itself never keeps the focus: hand it back to the control that had
// it last.
void FormWindow::OnSetFocus(HWND lost) {
    if (lost && ::IsChild(form_, lost)) lastFocus_ = lost;
    if (lastFocus_ && ::IsWindow(lastFocus_)) ::SetFocus(lastFocus_);
}

// Keyboard

bool FormWindow::OnKeyInLoop(const MSG& message) {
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

void FormWindow::MoveFocus(bool backwards) {
    std::vector<HWND> stops;
    for (HWND window : tabOrder_) {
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
void FormWindow::PressDefaultButton() {
    const Child* button = FindChild(design_.defaultButton);
    if (!button || !::IsWindowEnabled(button->window)) return;
    ::SendMessageW(form_, WM_COMMAND, MAKEWPARAM(static_cast<int>(button->design->id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button->window));
}

// Lookups

RECT FormWindow::PixelRect(const TwipsRect& bounds) const {
    const float x = density_.TwipsPerPixelX();
    const float y = density_.TwipsPerPixelY();
    const int left = TwipsToPixels(bounds.left, x);
    const int top = TwipsToPixels(bounds.top, y);
    return RECT{left, top, left + TwipsToPixels(bounds.width, x),
                top + TwipsToPixels(bounds.height, y)};
}

HFONT FormWindow::FontFor(const FontDesign* font) const {
    for (const auto& [design, created] : fonts_) {
        if (design == font) return created.get();
    }
    return defaultFont_.get();
}

HBRUSH FormWindow::BrushFor(Rgb colour) {
    const COLORREF key = ToColorRef(colour);
    for (const auto& [created, brush] : brushes_) {
        if (created == key) return brush.get();
    }
    Brush brush(::CreateSolidBrush(key));
    if (!brush) ThrowLastError("CreateSolidBrush");
    return brushes_.emplace_back(key, std::move(brush)).second.get();
}

const FormWindow::Child* FormWindow::FindChild(ControlId id) const {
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

FormWindow::Label& FormWindow::FindLabel(ControlId id) {
    for (Label& label : labels_) {
        if (label.design->id == id) return label;
    }
    throw OperationFailed("no such label");
}

// The label seen under the mouse is the topmost one there; it is a link only
// when it shows the hand cursor.
const FormWindow::Label* FormWindow::LinkAt(POINT at) const {
    for (const Label& label : labels_) {
        if (label.design->parent == std::nullopt && ::PtInRect(&label.rect, at)) {
            return label.design->link ? &label : nullptr;
        }
    }
    return nullptr;
}

}  // namespace palvex::win32
