// The labels program: the floor plus every text the tool's window shows, drawn
// in its place, colour and font from Form1Design() (the captions of its
// labels, check boxes and button, the contents of its text boxes, its title),
// in a window of Form1's client size and background.
// No child window and no logic: what the text itself costs.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1_design.h"
#include "bench/reference/reference_window.h"

namespace {

using palvex::ControlDesign;
using palvex::ControlKind;
using palvex::FontDesign;
using palvex::FormDesign;
using palvex::Rgb;

struct Text {
    std::wstring text;
    RECT at;
    COLORREF colour;
    HFONT font;
};

struct Drawing {
    std::vector<Text> texts;  // bottom of the stack first
    HBRUSH frameBrush = nullptr;
    RECT frame{};
};

Drawing drawing;

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

COLORREF Colour(Rgb rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

int Pixels(float twips, int dpi) {
    return static_cast<int>(std::lround(twips * static_cast<float>(dpi) / 1440.0f));
}

HFONT CreateDesignFont(const FontDesign& font, int dpiY) {
    const int height =
        -static_cast<int>(std::lround(font.points * static_cast<float>(dpiY) / 72.0f));
    const std::wstring face = Wide(font.face);
    return CreateFontW(height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                       static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

void Paint(HDC dc) {
    FillRect(dc, &drawing.frame, drawing.frameBrush);
    SetBkMode(dc, TRANSPARENT);
    for (const Text& text : drawing.texts) {
        HGDIOBJ old = SelectObject(dc, text.font);
        SetTextColor(dc, text.colour);
        RECT at = text.at;
        DrawTextW(dc, text.text.data(), static_cast<int>(text.text.size()), &at,
                  DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

}  // namespace

void bench_reference::OnTick(HWND, UINT_PTR) {}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    palvex::win32::StartupMark("entered");
    const FormDesign& design = palvex::Form1Design();
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    palvex::win32::StartupMark("display opened");

    // One font for each distinct design, as the tool makes them.
    std::vector<std::pair<const FontDesign*, HFONT>> fonts;
    const auto fontFor = [&](const FontDesign* font) {
        for (const auto& made : fonts) {
            if (made.first == font) return made.second;
        }
        fonts.emplace_back(font, CreateDesignFont(font ? *font : design.defaultFont, dpiY));
        return fonts.back().second;
    };

    const auto drawn = [](const ControlDesign& control) {
        return !control.text.empty() && control.kind != ControlKind::Panel &&
               control.kind != ControlKind::Shape;
    };
    // The fonts of the texts drawn, before their places, as the tool makes its
    // fonts before it lays out (the same fonts, in the order the texts use them).
    for (auto control = design.controls.rbegin(); control != design.controls.rend(); ++control) {
        if (drawn(*control)) fontFor(control->font);
    }
    palvex::win32::StartupMark("fonts");

    RECT frame{};
    for (const ControlDesign& control : design.controls) {
        if (control.id == palvex::ControlId::Frame1) {
            frame = {Pixels(control.bounds.left, dpiX), Pixels(control.bounds.top, dpiY),
                     Pixels(control.bounds.left + control.bounds.width, dpiX),
                     Pixels(control.bounds.top + control.bounds.height, dpiY)};
            drawing.frameBrush = CreateSolidBrush(Colour(control.background.value_or(Rgb{})));
        }
    }
    drawing.frame = frame;
    for (auto control = design.controls.rbegin(); control != design.controls.rend(); ++control) {
        if (!drawn(*control)) continue;
        const int dx = control->parent == palvex::ControlId::Frame1 ? frame.left : 0;
        const int dy = control->parent == palvex::ControlId::Frame1 ? frame.top : 0;
        const RECT at{dx + Pixels(control->bounds.left, dpiX),
                      dy + Pixels(control->bounds.top, dpiY),
                      dx + Pixels(control->bounds.left + control->bounds.width, dpiX),
                      dy + Pixels(control->bounds.top + control->bounds.height, dpiY)};
        drawing.texts.push_back({Wide(control->text), at,
                                 Colour(control->textColour.value_or(Rgb{})),
                                 fontFor(control->font)});
    }

    palvex::win32::StartupMark("laid out");
    const std::wstring title = Wide(design.title);
    const bench_reference::Look look{title.c_str(), Pixels(design.clientWidth, dpiX),
                                     Pixels(design.clientHeight, dpiY),
                                     CreateSolidBrush(Colour(design.background)), Paint};
    return bench_reference::Run(instance, L"PalvexBenchLabels", &look);
}
