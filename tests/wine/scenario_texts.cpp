// Every label shows its whole text at every DPI that the tool lays its window
// out at: a one-line label's text is no wider than the label, and a wrapped
// label's last line, as FormLayout breaks the text with the font's own
// widths, ends inside the label. Measured with GetTextExtentPoint32W, so that
// a rebranded build whose maker texts (resources/maker_texts.h) are too long
// fails with the text, its width and the label's.
//
// The fonts are made as the tool makes them (platform/windows/gdi_fonts.cpp):
// CreateFontW with the height -FontPixelHeight at the DPI, measured in a
// memory device context. On WM_DPICHANGED the tool makes its fonts again in
// that way at the new DPI (FormWindow::OnDpiChanged) and lays the window out
// with them, so fonts made here at a DPI stand for a monitor of that DPI,
// whatever the screen's own DPI is. The screen's DPI is measured as well:
// in the sessions whose prefix starts at another one, PALVEX_SESSION_DPI
// names it, and the screen must have it.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/form1_design.h"
#include "platform/form/form_layout.h"
#include "resources/version.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::ControlId;
using palvex::ControlKind;
using palvex::FontDesign;

// 100 % to 200 % display scaling.
constexpr int kDpis[] = {96, 120, 144, 168, 192};

// The design's fonts made at one DPI, measured in a memory device context.
class GdiMeasure final : public palvex::TextMeasure {
public:
    GdiMeasure(const palvex::FormDesign& design, int dpi) : dc_(CreateCompatibleDC(nullptr)) {
        original_ = GetCurrentObject(dc_, OBJ_FONT);
        Make(&design.defaultFont, dpi);
        for (const palvex::ControlDesign& control : design.controls) {
            if (control.font) Make(control.font, dpi);
        }
    }
    ~GdiMeasure() {
        SelectObject(dc_, original_);
        for (const auto& [font, made] : fonts_) DeleteObject(made);
        DeleteDC(dc_);
    }
    GdiMeasure(const GdiMeasure&) = delete;
    GdiMeasure& operator=(const GdiMeasure&) = delete;

    bool made() const {
        return dc_ && std::all_of(fonts_.begin(), fonts_.end(),
                                  [](const auto& font) { return font.second != nullptr; });
    }

    int Width(const FontDesign& font, std::u16string_view text) override {
        Select(font);
        SIZE extent{};
        GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.data()),
                              static_cast<int>(text.size()), &extent);
        return extent.cx;
    }

    int LineHeight(const FontDesign& font) override {
        Select(font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        return metrics.tmHeight;
    }

private:
    void Make(const FontDesign* font, int dpi) {
        for (const auto& made : fonts_) {
            if (made.first == font) return;
        }
        fonts_.emplace_back(
            font, CreateFontW(-palvex::FontPixelHeight(*font, dpi), 0, 0, 0, font->weight, FALSE,
                              FALSE, FALSE, static_cast<DWORD>(font->charset), OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                              Widen(font->face).c_str()));
    }

    void Select(const FontDesign& font) {
        for (const auto& [design, made] : fonts_) {
            if (design == &font) SelectObject(dc_, made);
        }
    }

    HDC dc_;
    HGDIOBJ original_ = nullptr;
    std::vector<std::pair<const FontDesign*, HFONT>> fonts_;
};

std::string Utf8(std::u16string_view text) {
    return Narrow(std::wstring(text.begin(), text.end()));
}

// Checks every label of the window laid out at dpi; adds each label's figures
// to its line of notes.
void CheckLabels(Report& report, int dpi, std::vector<std::pair<ControlId, std::string>>& notes) {
    const palvex::FormDesign& design = palvex::Form1Design();
    GdiMeasure measure(design, dpi);
    const std::string at = " at " + std::to_string(dpi) + " dpi";
    if (!report.Check(measure.made(), "fonts made" + at, "CreateFontW failed")) return;
    palvex::FormLayout layout(design, {dpi, dpi}, measure);
    // L9 shows the version that start-up writes into it.
    layout.SetLabelText(ControlId::L9,
                        std::to_string(PALVEX_VERSION_MAJOR) + "." +
                            std::to_string(PALVEX_VERSION_MINOR) + "." +
                            std::to_string(PALVEX_VERSION_REVISION),
                        measure);
    for (const palvex::ControlLayout& label : layout.Controls()) {
        if (label.design->kind != ControlKind::Label || label.text.empty()) continue;
        const ControlId id = label.design->id;
        const palvex::FontDesign& font = *label.font;
        const int lineHeight = measure.LineHeight(font);
        const int width = label.rect.Width(), height = label.rect.Height();
        const std::string name = std::string(label.design->name) + " \"" + Utf8(label.text) + "\"";
        auto note = std::find_if(notes.begin(), notes.end(),
                                 [&](const auto& entry) { return entry.first == id; });
        if (note == notes.end()) note = notes.insert(notes.end(), {id, name + ":"});
        if (height < 2 * lineHeight) {
            const int textWidth = measure.Width(font, label.text);
            report.Check(textWidth <= width, name + " fits on its one line" + at,
                         "the text is " + std::to_string(textWidth) + " pixels wide, the label " +
                             std::to_string(width));
            note->second += " " + std::to_string(textWidth) + " of " + std::to_string(width) +
                            " pixels wide" + at + ";";
        } else {
            const std::vector<std::u16string> lines =
                palvex::WrapText(label.text, width, font, measure);
            const int bottom = static_cast<int>(lines.size()) * lineHeight;
            const std::u16string& last = lines.back();
            report.Check(bottom <= height, name + " shows its last line" + at,
                         std::to_string(lines.size()) + " lines of " + std::to_string(lineHeight) +
                             " pixels end at " + std::to_string(bottom) + ", the label is " +
                             std::to_string(height) + " high (" + std::to_string(width) +
                             " wide); the last line \"" + Utf8(last) + "\" is " +
                             std::to_string(measure.Width(font, last)) + " pixels wide");
            note->second += " " + std::to_string(lines.size()) + " lines ending at " +
                            std::to_string(bottom) + " of " + std::to_string(height) +
                            " pixels, the last " + std::to_string(measure.Width(font, last)) +
                            " of " + std::to_string(width) + " wide" + at + ";";
        }
    }
}

}  // namespace

void RunTexts(Context& context) {
    Report& report = context.report;
    // The driver sees the screen's own DPI, as the tool does.
    SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    report.Note("the screen is " + std::to_string(screenDpi) + " dpi");
    wchar_t expected[16] = L"";
    if (GetEnvironmentVariableW(L"PALVEX_SESSION_DPI", expected, 16) > 0) {
        report.Check(std::to_wstring(screenDpi) == expected,
                     "the screen is at " + Narrow(expected) + " dpi",
                     "it is at " + std::to_string(screenDpi) + " dpi");
    }

    std::vector<int> dpis(std::begin(kDpis), std::end(kDpis));
    if (std::find(dpis.begin(), dpis.end(), screenDpi) == dpis.end()) dpis.push_back(screenDpi);
    std::vector<std::pair<ControlId, std::string>> notes;
    for (const int dpi : dpis) CheckLabels(report, dpi, notes);
    for (const auto& [id, text] : notes) report.Note(text);
}

}  // namespace palvex_driver
