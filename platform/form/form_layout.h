// Where everything of a window lands in pixels at a given DPI: each control's
// rectangle, each label's wrapped lines, the tab order, the regions where a
// link or a tooltip answers the mouse, and the surface each label is painted
// on. Computed from a FormDesign without any system header, so that the
// Windows layer only creates, paints and forwards; the same data is laid out
// again when the window moves to a monitor of another DPI.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dpi.h"
#include "platform/form/form_design.h"

namespace palvex {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The character height in pixels of a font at a vertical DPI (CreateFont's
// height is its negative).
int FontPixelHeight(const FontDesign& font, int dpiY);

// Throws OperationFailed for text that is not valid UTF-8.
std::u16string DecodeUtf8(std::string_view text);

// Measures text in a font made at the layout's DPI.
class TextMeasure {
public:
    virtual int Width(const FontDesign& font, std::u16string_view text) = 0;
    virtual int LineHeight(const FontDesign& font) = 0;

protected:
    ~TextMeasure() = default;
};

// Splits text into the lines that fit `width` pixels: at line feeds, at
// spaces and beside Chinese characters, and inside a word only when the word
// alone is wider than the line. No line begins with closing punctuation
// (）！，。、：；” ...) nor ends with opening punctuation (（“ ...). Spaces at a
// break are dropped; a paragraph's leading spaces stay.
std::vector<std::u16string> WrapText(std::u16string_view text, int width, const FontDesign& font,
                                     TextMeasure& measure);

// What the window framework cannot build: a parent that is not a container
// control of the same design, parents that form a loop, a field that the
// control's kind does not support, a tab index or an id used twice. Empty for
// a design that can be built. The window is one constant design, so this runs
// where a design is made, in the native tests (FormDesignTable), not when the
// window is built.
std::vector<std::string> DesignProblems(const FormDesign& design);

struct TextLine {
    std::u16string text;
    PixelRect rect;  // on the label's surface, cut off at the label's bottom
};

struct ControlLayout {
    const ControlDesign* design = nullptr;
    // The window whose client area holds it: its parent container; none for
    // the form. Windowed controls are its children, labels and shapes are
    // painted on it.
    std::optional<ControlId> surface;
    PixelRect rect;      // in the surface's client coordinates
    PixelRect formRect;  // in the form's client coordinates
    TwipsRect bounds;    // the twips it was laid out from (a shape's change at run time)
    const FontDesign* font = nullptr;  // the control's own font, or the form's default
    std::u16string text;               // a label's caption as it is now
    std::vector<TextLine> lines;       // a label's visible lines
};

// Where the mouse makes a label answer: the hand cursor and a click for a
// link, a tooltip for a label with one.
struct HoverRegion {
    ControlId label{};
    std::optional<ControlId> surface;
    PixelRect rect;  // in the surface's client coordinates
    bool link = false;
    std::u16string tooltip;  // empty for none
};

class FormLayout {
public:
    // The design is one without DesignProblems.
    FormLayout(const FormDesign& design, Dpi dpi, TextMeasure& measure);

    // Lays everything out again at another DPI, keeping what was changed at
    // run time: label captions and shape bounds.
    void Relayout(Dpi dpi, TextMeasure& measure);

    const FormDesign& Design() const { return *design_; }
    Dpi GetDpi() const { return dpi_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    // In FormDesign::controls' order: within each surface, topmost first.
    const std::vector<ControlLayout>& Controls() const { return controls_; }
    const ControlLayout* Find(ControlId id) const;

    // The windowed controls in the order they are created: every container
    // before the controls it holds, otherwise in the order of FormDesign::controls.
    std::vector<const ControlLayout*> WindowedControls() const;
    // The labels painted on a surface, bottom of the stack first.
    std::vector<const ControlLayout*> LabelsOn(std::optional<ControlId> surface) const;
    std::vector<const ControlLayout*> ShapesOn(std::optional<ControlId> surface) const;

    // The controls that take the focus, by tab index (design order for equal ones).
    const std::vector<ControlId>& TabOrder() const { return tabOrder_; }

    std::vector<HoverRegion> HoverRegions() const;
    // The link label under a point of a surface: the topmost label there, when it is a link.
    std::optional<ControlId> LinkAt(std::optional<ControlId> surface, int x, int y) const;

    // A caption comes in UTF-8, as the seam hands it over. Throw
    // OperationFailed for a control of another kind, a caption that is not
    // valid UTF-8, or a bound that is not a number, does not fit, or is a
    // negative size.
    void SetLabelText(ControlId label, std::string_view caption, TextMeasure& measure);
    void SetShapeBound(ControlId shape, Bound bound, float twips);

private:
    ControlLayout& Get(ControlId id, ControlKind kind);
    void Place(ControlLayout& control) const;
    void Wrap(ControlLayout& label, TextMeasure& measure) const;

    const FormDesign* design_;
    Dpi dpi_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::vector<ControlLayout> controls_;
    std::vector<ControlId> tabOrder_;
};

}  // namespace palvex
