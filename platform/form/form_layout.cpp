/*
 * Converts a form design from twips to pixels at one DPI, breaks label captions into lines, and
 * reports what is wrong with a design. The FormLayout constructor makes one ControlLayout per
 * control and ends in Relayout, which places controls from the outermost container inward and then
 * wraps the labels, since wrapping needs the placed width. The setters change one control's
 * caption or bounds in controls_ and redo that control's wrapping or placing alone. The queries
 * read controls_, whose order runs from the topmost control down, so painting lists walk it
 * backwards and hit tests forwards. The design is held by pointer and has to outlive the layout.
 */
#include "platform/form/form_layout.h"

#include <algorithm>
#include <cmath>

namespace palvex {
namespace {

// Chinese text has no spaces: a line may break beside any of its characters.
bool IsCjk(char16_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Punctuation that closes: it stays on the line of the text before it.
bool IsClosing(char16_t c) {
    constexpr std::u16string_view kClosing =
        u"）］｝〕〉》」』】〙〗〟’”｠»、。，．：；！？％…‥・·!),.:;?]}";
    return kClosing.find(c) != std::u16string_view::npos;
}

// Punctuation that opens: it goes to the line of the text after it.
bool IsOpening(char16_t c) {
    constexpr std::u16string_view kOpening = u"（［｛〔〈《「『【〘〖〝‘“｟«([{";
    return kOpening.find(c) != std::u16string_view::npos;
}

// The second half of a UTF-16 pair: a cut just before it would split one character in two.
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether a line may end before text[at] and the next begin there (after
// the spaces at the break, which are dropped).
bool MayBreakBefore(std::u16string_view text, std::size_t at) {
    // The two ends are no breaks: a cut at 0 would make no progress, and one at the end would
    // leave nothing for the next line.
    if (at == 0 || at >= text.size()) return false;
    const char16_t before = text[at - 1];
    const char16_t after = text[at];
    if (!(before == u' ' || after == u' ' || IsCjk(before) || IsCjk(after))) return false;
    // Spaces at the break vanish, so the rule looks past them at the character that will really
    // begin the next line: in "a ，b" a break at 1 is refused because the comma would come first.
    const std::size_t next = text.find_first_not_of(u' ', at);
    if (next != std::u16string_view::npos && IsClosing(text[next])) return false;
    // The same backwards: in "（ a" a break at 2 is refused, because the bracket would end the line
    // once the space is dropped.
    const std::size_t last = text.find_last_not_of(u' ', at - 1);
    if (last != std::u16string_view::npos && IsOpening(text[last])) return false;
    return true;
}

// The longest start of text that fits width: its width grows with its length.
std::size_t FittingLength(std::u16string_view text, int width, const FontDesign& font,
                          TextMeasure& measure) {
    // A binary search, which relies on the width never shrinking as text is added. Returns 0 when
    // not even the first unit fits; WrapText handles that case.
    if (measure.Width(font, text) <= width) return text.size();  // most lines: one measure
    std::size_t low = 0, high = text.size();
    while (low < high) {
        // Rounds up so that the search always advances: with low 3 and high 4 it tries 4, whereas
        // rounding down would try 3 again and, if that fits, never end.
        const std::size_t middle = low + (high - low + 1) / 2;
        if (measure.Width(font, text.substr(0, middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// Labels and the panel never take the focus.
bool TakesFocus(ControlKind kind) {
    return kind == ControlKind::CheckBox || kind == ControlKind::TextBox ||
           kind == ControlKind::PushButton;
}

std::string KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return "label";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::TextBox:
            return "text box";
        case ControlKind::PushButton:
            return "push button";
        case ControlKind::Panel:
            return "panel";
        case ControlKind::Shape:
            return "shape";
    }
    return "control";
}

// Returns the first control with the id, or null when there is none; with a duplicate id the later
// control is never found here.
const ControlDesign* FindDesign(const FormDesign& design, ControlId id) {
    for (const ControlDesign& control : design.controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

// How many containers lie between a control and the form.
int Depth(const FormDesign& design, const ControlDesign& control) {
    // Gives 0 for a control directly on the form and 1 for one in a panel on it. A chain without a
    // loop has fewer steps than the design has controls, so a count beyond that number means a
    // loop. The walk then stops at size + 1: two controls that are each other's parent give 3,
    // which DesignProblems recognises as greater than 2.
    int depth = 0;
    for (const ControlDesign* at = &control; at->parent; ++depth) {
        at = FindDesign(design, *at->parent);
        if (!at || depth > static_cast<int>(design.controls.size())) break;
    }
    return depth;
}

}  // namespace

int FontPixelHeight(const FontDesign& font, int dpiY) {
    // A point is 1/72 inch: 9 points at 96 DPI give 12 pixels, and 10 points give 13.33, rounded
    // to 13.
    return static_cast<int>(std::lround(font.points * static_cast<float>(dpiY) / 72.0f));
}

std::u16string DecodeUtf8(std::string_view text) {
    std::u16string decoded;
    // UTF-16 never needs more units than UTF-8 needs bytes (four bytes become two units), so this
    // one reservation is enough.
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. 0x80 to 0xBF only continue a character,
        // and 0xC0 and 0xC1 could only start an overlong form, so they get 0 and are refused.
        const int length = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                           : lead >= 0xC2 ? 2
                                          : 0;
        // The length check comes before the continuation bytes are read, so a sequence cut short
        // at the end of the text throws instead of reading past it.
        if (length == 0 || lead > 0xF4 || i + static_cast<std::size_t>(length) > text.size()) {
            throw OperationFailed("text is not valid UTF-8");
        }
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
        // For E4 B8 AD the lead gives 4, the next byte makes it 0x138 and the last 0x4E2D.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) throw OperationFailed("text is not valid UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. E0 80 80 would decode to 0,
        // below 0x800, and is refused as overlong; surrogate codes are refused too, since they are
        // no characters by themselves.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            throw OperationFailed("text is not valid UTF-8");
        }
        // Codes above 16 bits become a surrogate pair: for 0x1F600 the remainder 0xF600 splits
        // into 0x3D and 0x200, giving D83D DE00.
        if (code >= 0x10000) {
            decoded += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            decoded += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            decoded += static_cast<char16_t>(code);
        }
        i += static_cast<std::size_t>(length);
    }
    return decoded;
}

std::vector<std::u16string> WrapText(std::u16string_view text, int width, const FontDesign& font,
                                     TextMeasure& measure) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // The comparison includes the end of the text, so an empty text gives one empty line and a
    // text ending in a line feed gets an empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
        // The body runs before the test so that an empty paragraph still yields its empty line.
        do {
            std::size_t cut = FittingLength(paragraph, width, font, measure);
            if (cut < paragraph.size()) {
                // Walks back from the last position that fits to the nearest allowed break. With
                // room for two characters, "你好，" cannot break before the comma, so it becomes "你"
                // and "好，".
                std::size_t opportunity = cut;
                while (opportunity > 0 && !MayBreakBefore(paragraph, opportunity)) --opportunity;
                // A word wider than the line is cut where it stops fitting,
                // never inside a character's surrogate pair.
                cut = opportunity > 0 ? opportunity : std::max<std::size_t>(cut, 1);
                // Steps back to keep the pair whole, but when the pair begins the line it takes
                // both halves, even if they are too wide. The cut is thus at least 1, and the loop
                // always consumes text.
                if (cut < paragraph.size() && IsLowSurrogate(paragraph[cut])) {
                    cut = cut > 1 ? cut - 1 : cut + 1;
                }
            }
            std::u16string_view line = paragraph.substr(0, cut);
            while (!line.empty() && line.back() == u' ') line.remove_suffix(1);
            lines.emplace_back(line);
            // The spaces after the cut go as well, so they neither indent the next line nor make
            // one of their own: "ab" followed by spaces, with room for two characters, stays one
            // line.
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == u' ') paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> DesignProblems(const FormDesign& design) {
    // Problems are collected rather than thrown, so one run reports them all.
    std::vector<std::string> problems;
    std::vector<int> tabIndexes;
    for (const ControlDesign& control : design.controls) {
        const std::string name =
            KindName(control.kind) + " " + std::to_string(static_cast<int>(control.id));
        // Adds a message when a field is set that the control's kind does not support; the checks
        // below pass the condition and the words for the field.
        const auto refuse = [&](bool present, const char* field) {
            if (present)
                problems.push_back(name + ": a " + KindName(control.kind) + " has no " + field);
        };
        const ControlKind kind = control.kind;
        const bool label = kind == ControlKind::Label;
        const bool shape = kind == ControlKind::Shape;
        refuse(label && control.background.has_value(), "background of its own");
        refuse(shape && control.background.has_value(), "fill");
        refuse(kind == ControlKind::TextBox && control.background.has_value(),
               "background but the window's");
        refuse((kind == ControlKind::Panel || kind == ControlKind::TextBox ||
                kind == ControlKind::PushButton) &&
                   control.textColour.has_value(),
               "text colour but the default");
        refuse(shape && !control.text.empty(), "text");
        refuse((shape || kind == ControlKind::Panel) && control.font != nullptr, "font");
        refuse(kind != ControlKind::CheckBox && control.checked, "checked state");
        refuse(!IsWindowed(kind) && !control.enabled, "disabled state");
        refuse(kind != ControlKind::TextBox && control.readOnly, "read-only setting");
        refuse(!label && control.link, "link");
        refuse(!label && !control.tooltip.empty(), "tooltip");
        refuse(!shape && control.outlinePixels != 0, "outline");
        refuse(shape && control.tabIndex != -1, "tab index");
        // Labels and panels need a tab index too, although TakesFocus keeps them out of the tab
        // order.
        refuse(!shape && control.tabIndex < 0, "place in the tab order (tab index missing)");
        if (control.tabIndex >= 0) {
            // Tab indexes must be unique across the whole design, not per container. The later
            // control of a pair is the one reported.
            if (std::find(tabIndexes.begin(), tabIndexes.end(), control.tabIndex) !=
                tabIndexes.end()) {
                problems.push_back(name + ": tab index " + std::to_string(control.tabIndex) +
                                   " is used twice");
            }
            tabIndexes.push_back(control.tabIndex);
        }
        if (control.parent) {
            const ControlDesign* parent = FindDesign(design, *control.parent);
            // The loop check runs only once the direct parent is known to be a panel, so a missing
            // parent is reported as such and not as a loop.
            if (!parent || parent->kind != ControlKind::Panel) {
                problems.push_back(name + ": its parent " +
                                   std::to_string(static_cast<int>(*control.parent)) +
                                   " is not a container control of the form");
            } else if (Depth(design, control) > static_cast<int>(design.controls.size())) {
                problems.push_back(name + ": its parents form a loop");
            }
        }
        // Steps back through the contiguous controls until the one before has the same id.
        // Reaching the first element means no earlier control shares it; otherwise this later one
        // is reported.
        const auto* first = &control;
        while (first != design.controls.data() && (first - 1)->id != control.id) --first;
        if (first != design.controls.data()) problems.push_back(name + ": its id is used twice");
    }
    return problems;
}

FormLayout::FormLayout(const FormDesign& design, Dpi dpi, TextMeasure& measure)
    : design_(&design), dpi_(dpi) {
    // The layouts point into the design's controls and fonts, while bounds and label text are
    // copies, so run-time changes never touch the design. A caption that is not valid UTF-8 makes
    // the constructor throw.
    for (const ControlDesign& control : design.controls) {
        ControlLayout& laid = controls_.emplace_back();
        laid.design = &control;
        laid.surface = control.parent;
        laid.bounds = control.bounds;
        laid.font = control.font ? control.font : &design.defaultFont;
        if (control.kind == ControlKind::Label) laid.text = DecodeUtf8(control.text);
        // By tab index, and in the order of FormDesign::controls for equal indexes.
        if (TakesFocus(control.kind)) {
            // Insertion from the back: it passes only strictly greater indexes, so equal ones keep
            // design order. Indexes 2, 0, 2 end up as the second control, the first, then the
            // third.
            auto at = tabOrder_.end();
            while (at != tabOrder_.begin() &&
                   FindDesign(design, *(at - 1))->tabIndex > control.tabIndex) {
                --at;
            }
            tabOrder_.insert(at, control.id);
        }
    }
    Relayout(dpi, measure);
}

void FormLayout::Relayout(Dpi dpi, TextMeasure& measure) {
    // Set before anything is placed, because Place reads dpi_. The measure passed in has to belong
    // to this same DPI, or the lines would be broken for another font size.
    dpi_ = dpi;
    clientWidth_ = TwipsToPixels(design_->clientWidth, dpi.x);
    clientHeight_ = TwipsToPixels(design_->clientHeight, dpi.y);
    // Containers before what they hold, so that each finds its surface placed.
    const int deepest = static_cast<int>(design_->controls.size());
    for (int depth = 0; depth <= deepest; ++depth) {
        for (ControlLayout& control : controls_) {
            if (Depth(*design_, *control.design) == depth) Place(control);
        }
    }
    // Wrapping comes after all placing, because it breaks lines at the width of the label's new
    // rectangle.
    for (ControlLayout& control : controls_) {
        if (control.design->kind == ControlKind::Label) Wrap(control, measure);
    }
}

void FormLayout::Place(ControlLayout& control) const {
    // Position and size are converted separately, so controls of equal twips size get equal pixel
    // size wherever they lie. At 96 DPI, left 150 and width 1500 twips give 10 and 110 as left and
    // right.
    const int left = TwipsToPixels(control.bounds.left, dpi_.x);
    const int top = TwipsToPixels(control.bounds.top, dpi_.y);
    control.rect = {left, top, left + TwipsToPixels(control.bounds.width, dpi_.x),
                    top + TwipsToPixels(control.bounds.height, dpi_.y)};
    control.formRect = control.rect;
    if (control.surface) {
        // The container has to exist and be placed already: its formRect is the offset added here.
        // A design without DesignProblems guarantees the first, Relayout's order by depth the
        // second.
        const PixelRect& surface = Find(*control.surface)->formRect;
        control.formRect = {control.rect.left + surface.left, control.rect.top + surface.top,
                            control.rect.right + surface.left, control.rect.bottom + surface.top};
    }
}

// Each line is as high as the font's lines; the text is cut off at the
// label's height.
void FormLayout::Wrap(ControlLayout& label, TextMeasure& measure) const {
    label.lines.clear();
    // WrapText would return one empty line for an empty caption; a label without text keeps none.
    if (label.text.empty()) return;
    const PixelRect& box = label.rect;
    const int lineHeight = measure.LineHeight(*label.font);
    int top = box.top;
    for (std::u16string& line : WrapText(label.text, box.Width(), *label.font, measure)) {
        // A line that starts inside the box is kept and its rectangle cut. In a box 40 high with
        // lines of 16, the third covers 32 to 40 and the fourth is dropped.
        if (top >= box.bottom) break;
        label.lines.push_back(
            {std::move(line), {box.left, top, box.right, std::min(top + lineHeight, box.bottom)}});
        top += lineHeight;
    }
}

// The pointer stays valid across Relayout and the setters, since controls_ grows only in the
// constructor; what it points to changes.
const ControlLayout* FormLayout::Find(ControlId id) const {
    for (const ControlLayout& control : controls_) {
        if (control.design->id == id) return &control;
    }
    return nullptr;
}

// Id and kind must both match, so a setter given the id of a control of another kind throws before
// it changes anything.
ControlLayout& FormLayout::Get(ControlId id, ControlKind kind) {
    for (ControlLayout& control : controls_) {
        if (control.design->id == id && control.design->kind == kind) return control;
    }
    throw OperationFailed("no " + KindName(kind) + " with id " +
                          std::to_string(static_cast<int>(id)));
}

std::vector<const ControlLayout*> FormLayout::WindowedControls() const {
    std::vector<std::pair<int, const ControlLayout*>> byDepth;
    for (const ControlLayout& control : controls_) {
        if (IsWindowed(control.design->kind)) {
            byDepth.emplace_back(Depth(*design_, *control.design), &control);
        }
    }
    // Sorting by depth puts containers before their contents; the stable sort keeps design order
    // among controls of equal depth.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const ControlLayout*> windowed;
    for (const auto& [depth, control] : byDepth) windowed.push_back(control);
    return windowed;
}

std::vector<const ControlLayout*> FormLayout::LabelsOn(std::optional<ControlId> surface) const {
    std::vector<const ControlLayout*> labels;
    // Backwards through the topmost-first order, so that a label painted later covers those
    // beneath it. An empty surface matches the controls that lie directly on the form.
    for (auto control = controls_.rbegin(); control != controls_.rend(); ++control) {
        if (control->design->kind == ControlKind::Label && control->surface == surface) {
            labels.push_back(&*control);
        }
    }
    return labels;
}

std::vector<const ControlLayout*> FormLayout::ShapesOn(std::optional<ControlId> surface) const {
    std::vector<const ControlLayout*> shapes;
    for (auto control = controls_.rbegin(); control != controls_.rend(); ++control) {
        if (control->design->kind == ControlKind::Shape && control->surface == surface) {
            shapes.push_back(&*control);
        }
    }
    return shapes;
}

std::vector<HoverRegion> FormLayout::HoverRegions() const {
    std::vector<HoverRegion> regions;
    for (const ControlLayout& control : controls_) {
        const ControlDesign& design = *control.design;
        // A label counts when it is a link or has a tooltip. The rectangles are copies, so the
        // regions have to be fetched again after a Relayout.
        if (design.kind != ControlKind::Label || (!design.link && design.tooltip.empty())) continue;
        regions.push_back(HoverRegion{design.id, control.surface, control.rect, design.link,
                                      DecodeUtf8(design.tooltip)});
    }
    return regions;
}

// The label seen under the mouse is the topmost one there.
std::optional<ControlId> FormLayout::LinkAt(std::optional<ControlId> surface, int x, int y) const {
    // The first label that contains the point decides: a plain label above a link hides it, and
    // the answer is then none.
    for (const ControlLayout& control : controls_) {
        if (control.design->kind != ControlKind::Label || control.surface != surface) continue;
        if (control.rect.Contains(x, y)) {
            return control.design->link ? std::optional(control.design->id) : std::nullopt;
        }
    }
    return std::nullopt;
}

void FormLayout::SetLabelText(ControlId label, std::string_view caption, TextMeasure& measure) {
    ControlLayout& target = Get(label, ControlKind::Label);
    // Decoding throws before the assignment, so an invalid caption leaves the old text and its
    // lines in place.
    target.text = DecodeUtf8(caption);
    Wrap(target, measure);
}

void FormLayout::SetShapeBound(ControlId shape, Bound bound, float twips) {
    ControlLayout& target = Get(shape, ControlKind::Shape);
    // Tested before the sign, because NaN passes a less-than-zero test unnoticed. Left and top may
    // be negative; width and height may not.
    if (!std::isfinite(twips)) throw OperationFailed("shape bound is not a number");
    const bool isSize = bound == Bound::Width || bound == Bound::Height;
    if (isSize && twips < 0) throw OperationFailed("negative shape size");
    // The result is dropped: the conversion runs here so that a value that does not fit throws
    // before the bounds change.
    TwipsToPixels(twips, bound == Bound::Left || bound == Bound::Width ? dpi_.x : dpi_.y);
    TwipsRect& bounds = target.bounds;
    float& changed = bound == Bound::Left    ? bounds.left
                     : bound == Bound::Top   ? bounds.top
                     : bound == Bound::Width ? bounds.width
                                             : bounds.height;
    changed = twips;
    // Placing the shape alone is enough: a parent has to be a panel, so nothing depends on a
    // shape's rectangle. The changed twips stay in bounds, from which Relayout places it at the
    // next DPI.
    Place(target);
}

}  // namespace palvex
