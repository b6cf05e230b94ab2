// The form's own colours on Windows: brushes and pens made once per colour,
// the colours that check boxes and text boxes ask for, and the owner-drawn
// push button.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/form/form_design.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

COLORREF ToColorRef(Rgb colour);

// A handful of each: searched in turn, which also keeps std::map's code out
// of the exe. What it hands out lives as long as it does.
class Palette {
public:
    HBRUSH BrushFor(Rgb colour);
    // A shape's outline: solid, inside its rectangle, in its colour (black
    // when it has none).
    HPEN PenFor(const ControlDesign& shape);

private:
    std::vector<std::pair<COLORREF, Brush>> brushes_;
    std::vector<std::pair<const ControlDesign*, Pen>> pens_;
};

// The answer to WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT for a control of the
// form: its brush, with the text colours set in `dc`, or null for the default.
HBRUSH ControlColours(HDC dc, const ControlDesign& control, Palette& palette);

// The graphical push button: its face in its own colour, the caption centred
// in the button-text colour, the default button's thicker frame.
void DrawPushButton(const DRAWITEMSTRUCT& item, const ControlDesign& button, bool isDefault,
                    HFONT font, Palette& palette);

}  // namespace palvex::win32
