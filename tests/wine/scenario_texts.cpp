// Every label that holds one line shows its whole text: at 96 dpi, in the
// label's font as the tool makes it, the text is no wider than the label.
// Measured here with GetTextExtentPoint32W, so that a rebranded build whose
// maker texts (resources/maker_texts.h) are too long fails with both widths.
#include <string>

#include "app/form1_design.h"
#include "platform/form/form_layout.h"
#include "resources/version.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::ControlDesign;
using palvex::ControlKind;
using palvex::FontDesign;

HFONT MakeFont(const FontDesign& font, int dpi) {
    return CreateFontW(-palvex::FontPixelHeight(font, dpi), 0, 0, 0, font.weight, FALSE, FALSE,
                       FALSE, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       Widen(font.face).c_str());
}

}  // namespace

void RunTexts(Context& context) {
    Report& report = context.report;
    constexpr int kDpi = 96;
    const palvex::FormDesign& design = palvex::Form1Design();
    HDC dc = CreateCompatibleDC(nullptr);
    for (const ControlDesign& label : design.controls) {
        if (label.kind != ControlKind::Label) continue;
        const FontDesign& font = label.font ? *label.font : design.defaultFont;
        HFONT made = MakeFont(font, kDpi);
        HGDIOBJ original = SelectObject(dc, made);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const int height = palvex::TwipsToPixels(label.bounds.height, kDpi);
        const int width = palvex::TwipsToPixels(label.bounds.width, kDpi);
        // L9 shows the version that start-up writes into it.
        const std::wstring text = label.id == palvex::ControlId::L9
                                      ? Widen(std::to_string(PALVEX_VERSION_MAJOR) + "." +
                                              std::to_string(PALVEX_VERSION_MINOR) + "." +
                                              std::to_string(PALVEX_VERSION_REVISION))
                                      : Widen(label.text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, original);
        DeleteObject(made);
        if (height >= 2 * metrics.tmHeight) continue;  // room for more lines: it wraps
        const std::string name =
            "label " + std::to_string(static_cast<int>(label.id)) + " \"" + Narrow(text) + "\"";
        report.Check(extent.cx <= width, name + " fits on its one line",
                     "the text is " + std::to_string(extent.cx) + " pixels wide, the label " +
                         std::to_string(width));
        report.Note(name + ": " + std::to_string(extent.cx) + " of " + std::to_string(width) +
                    " pixels");
    }
    DeleteDC(dc);
}

}  // namespace palvex_driver
