/*
 * Supplies the GDI brushes and pens for the form's colours, and uses them to answer colour
 * requests and to paint the push button. Palette makes an object on first request and keeps it, so
 * the handles it returns are borrowed and must not be deleted by callers. ControlColours and
 * DrawPushButton keep no state of their own and work with the palette passed in.
 */
#include "platform/windows/control_drawing.h"

#include <algorithm>

namespace palvex::win32 {

COLORREF ToColorRef(Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

HBRUSH Palette::BrushFor(Rgb colour) {
    const COLORREF key = ToColorRef(colour);
    for (const auto& [made, brush] : brushes_) {
        if (made == key) return brush.get();
    }
    // Growing the vector may move the pairs, but callers hold the plain GDI handle, which stays
    // the same.
    Brush brush(::CreateSolidBrush(key));
    if (!brush) ThrowLastError("CreateSolidBrush");
    return brushes_.emplace_back(key, std::move(brush)).second.get();
}

HPEN Palette::PenFor(const ControlDesign& shape) {
    // Keyed by the design's address, not by its look: the colour and width are read once, when the
    // pen is made.
    for (const auto& [design, pen] : pens_) {
        if (design == &shape) return pen.get();
    }
    Pen pen(::CreatePen(PS_INSIDEFRAME, std::max(shape.outlinePixels, 1),
                        shape.textColour ? ToColorRef(*shape.textColour) : RGB(0, 0, 0)));
    if (!pen) ThrowLastError("CreatePen");
    return pens_.emplace_back(&shape, std::move(pen)).second.get();
}

HBRUSH ControlColours(HDC dc, const ControlDesign& design, Palette& palette) {
    if (design.kind == ControlKind::TextBox) {
        // A read-only edit asks as a static control; answer as an editable one
        // so that it keeps the window colours rather than looking greyed.
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return ::GetSysColorBrush(COLOR_WINDOW);
    }
    // A check box without a background of its own falls through to null, and OnMessage then leaves
    // it to DefWindowProcW.
    if (design.kind == ControlKind::CheckBox && design.background) {
        if (design.textColour) ::SetTextColor(dc, ToColorRef(*design.textColour));
        ::SetBkColor(dc, ToColorRef(*design.background));
        return palette.BrushFor(*design.background);
    }
    return nullptr;
}

void DrawPushButton(const DRAWITEMSTRUCT& item, const ControlDesign& design, bool isDefault,
                    HFONT font, Palette& palette) {
    const HDC dc = item.hDC;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT face = item.rcItem;
    if (isDefault) {
        ::FrameRect(dc, &face, ::GetSysColorBrush(COLOR_WINDOWFRAME));
        ::InflateRect(&face, -1, -1);
    }
    ::FillRect(dc, &face,
               design.background ? palette.BrushFor(*design.background)
                                 : ::GetSysColorBrush(COLOR_BTNFACE));
    if (pressed) {
        ::FrameRect(dc, &face, ::GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        ::DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
    }
    wchar_t caption[256] = {};
    const int length = ::GetWindowTextW(item.hwndItem, caption, 256);
    // A copy, so that the one-pixel shift of a pressed caption leaves face in place for the focus
    // rectangle.
    RECT text = face;
    if (pressed) ::OffsetRect(&text, 1, 1);
    const Selection selected(dc, font);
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

}  // namespace palvex::win32
