/*
 * Makes the GDI fonts that a form's design asks for at one vertical DPI and measures text with
 * them in a memory device context. The constructor fills the list, default font first; For finds a
 * font by the address of its FontDesign, so the design must outlive this object. Width and
 * LineHeight select their font before measuring, so neither depends on what the last call left
 * selected.
 */
#include "platform/windows/gdi_fonts.h"

#include <algorithm>

#include "platform/windows/startup_marks.h"

namespace palvex::win32 {
namespace {

Font MakeFont(const FontDesign& font, int dpiY) {
    const std::wstring face = Utf8ToUtf16(font.face);
    // The minus sign has GDI match the height of the characters, not of the whole cell; a width of
    // 0 lets it choose one to suit the height.
    Font made(::CreateFontW(-FontPixelHeight(font, dpiY), 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                            static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            face.c_str()));
    if (!made) ThrowLastError("CreateFontW");
    return made;
}

}  // namespace

GdiFonts::GdiFonts(const FormDesign& design, int dpiY) : dc_(::CreateCompatibleDC(nullptr)) {
    if (!dc_) ThrowLastError("CreateCompatibleDC");
    original_ = ::GetCurrentObject(dc_, OBJ_FONT);
    fonts_.emplace_back(&design.defaultFont, MakeFont(design.defaultFont, dpiY));
    for (const ControlDesign& control : design.controls) {
        // Compared by address: two equal designs stored apart get a font each.
        const auto same = [&](const auto& made) { return made.first == control.font; };
        if (control.font && std::none_of(fonts_.begin(), fonts_.end(), same)) {
            fonts_.emplace_back(control.font, MakeFont(*control.font, dpiY));
        }
    }
    StartupMark("fonts");
}

// The body runs before fonts_ is destroyed, so none of its fonts is still selected in the context
// when it goes.
GdiFonts::~GdiFonts() {
    ::SelectObject(dc_, original_);
    ::DeleteDC(dc_);
}

HFONT GdiFonts::For(const FontDesign* font) const {
    for (const auto& [design, made] : fonts_) {
        if (design == font) return made.get();
    }
    return fonts_.front().second.get();
}

int GdiFonts::Width(const FontDesign& font, std::u16string_view text) {
    ::SelectObject(dc_, For(&font));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.data()),
                            static_cast<int>(text.size()), &extent);
    return extent.cx;
}

int GdiFonts::LineHeight(const FontDesign& font) {
    ::SelectObject(dc_, For(&font));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
}

}  // namespace palvex::win32
