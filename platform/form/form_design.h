// The vocabulary of a window design: what the window framework needs to know to
// build a window and its controls. Form1's own values live in app/form1_design.
// Positions and sizes are twips; the platform converts them to pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/platform_operations.h"

namespace palvex {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

enum class ControlKind { Label, CheckBox, TextBox, PushButton, Panel, Shape };

// The kinds that are windows of their own; labels and shapes are painted by
// the surface they lie on.
constexpr bool IsWindowed(ControlKind kind) {
    return kind == ControlKind::CheckBox || kind == ControlKind::TextBox ||
           kind == ControlKind::PushButton || kind == ControlKind::Panel;
}

struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

struct FontDesign {
    std::string_view face;  // UTF-8
    float points = 9;
    int weight = 400;
    int charset = 1;  // DEFAULT_CHARSET
};

struct ControlDesign {
    ControlId id{};
    std::string_view name{};  // as the window's code and its tests call it: "Label7(1)"
    ControlKind kind{};
    std::optional<ControlId> parent{};  // a container control (a panel); none: the form
    TwipsRect bounds{};
    std::string_view text{};           // UTF-8; a panel's caption is not drawn
    std::optional<Rgb> textColour{};   // nullopt: the platform's default
    std::optional<Rgb> background{};   // nullopt: default (text box) or transparent (label)
    const FontDesign* font = nullptr;  // nullptr: the form's default font
    int tabIndex = -1;                 // -1: not in the tab order (the shape)
    bool checked = false;              // check boxes
    bool enabled = true;
    bool readOnly = false;       // text boxes: selectable, not editable, not greyed
    bool link = false;           // labels: the hand cursor over it, and its clicks are raised
    std::string_view tooltip{};  // labels: UTF-8, empty for none
    int outlinePixels = 0;       // shapes: width of the outline
};

// A cursor drawn as rows of symbols, one a pixel, each standing for a colour
// of a 16-colour palette; a blank (or a row's end) is transparent.
struct CursorDesign {
    struct Symbol {
        char symbol;
        int paletteIndex;
    };
    int size = 32;  // pixels wide and high
    int hotspotX = 0;
    int hotspotY = 0;
    std::span<const Rgb> palette{};  // 16 colours
    std::span<const Symbol> symbols{};
    std::span<const std::string_view> rows{};  // from the top
};

struct TimerDesign {
    TimerId id{};
    int intervalMs = 0;
    bool enabledAtStart = false;
};

struct FormDesign {
    std::string_view title{};  // UTF-8
    Rgb background{};
    float clientWidth = 0;   // twips
    float clientHeight = 0;  // twips
    FontDesign defaultFont{};
    // Stacking order within each parent, topmost first; the shape is drawn beneath all.
    std::span<const ControlDesign> controls{};
    std::span<const TimerDesign> timers{};
    ControlId initialFocus{};
    ControlId defaultButton{};
    const CursorDesign* linkCursor = nullptr;  // over a link label; nullptr: the system's hand
};

}  // namespace palvex
