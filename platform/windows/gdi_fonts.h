// The fonts of a window design made at one DPI, and the text measure that
// FormLayout wraps labels with: the same fonts, measured in a screen-like
// memory device context, so the lines it makes are the ones painted.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/form/form_design.h"
#include "platform/form/form_layout.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

class GdiFonts final : public TextMeasure {
public:
    GdiFonts(const FormDesign& design, int dpiY);
    ~GdiFonts();
    GdiFonts(const GdiFonts&) = delete;
    GdiFonts& operator=(const GdiFonts&) = delete;

    // The control's own font, or the form's default one for nullptr or a
    // font that is no control's.
    HFONT For(const FontDesign* font) const;

    int Width(const FontDesign& font, std::u16string_view text) override;
    int LineHeight(const FontDesign& font) override;

private:
    // A handful: searched in turn, which also keeps std::map's code out of the exe.
    std::vector<std::pair<const FontDesign*, Font>> fonts_;
    HDC dc_;
    HGDIOBJ original_;
};

}  // namespace palvex::win32
