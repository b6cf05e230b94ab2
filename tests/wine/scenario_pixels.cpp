// The window as the user sees it: a capture of the screen, checked at points
// and in rectangles where the window's layout puts its controls, in the
// colours of its design.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/form1_design.h"
#include "platform/form/form_layout.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::ControlId;

constexpr int kCheckBoxCaptionLeft = 16;  // pixels: the box and its gap come first

// Only rectangles are checked here, and they do not depend on how wide a text is.
class RectanglesOnly final : public palvex::TextMeasure {
public:
    int Width(const palvex::FontDesign&, std::u16string_view) override { return 0; }
    int LineHeight(const palvex::FontDesign&) override { return 0; }
};

// Form1 laid out at the screen's DPI, with S1 fitted to the window's outer size
// as start-up fits it: 30 twips in, 140 twips short of the outer width and 400
// of the outer height.
class Form1Layout {
public:
    Form1Layout(int dpi, SIZE outer)
        : layout_(palvex::Form1Design(), {dpi, dpi}, measure_),
          twipsPerPixel_(palvex::TwipsPerPixel(dpi)) {
        layout_.SetShapeBound(ControlId::S1, palvex::Bound::Left, 30);
        layout_.SetShapeBound(ControlId::S1, palvex::Bound::Top, 30);
        layout_.SetShapeBound(ControlId::S1, palvex::Bound::Width,
                              static_cast<float>(outer.cx) * twipsPerPixel_ - 140);
        layout_.SetShapeBound(ControlId::S1, palvex::Bound::Height,
                              static_cast<float>(outer.cy) * twipsPerPixel_ - 400);
    }

    const palvex::FormLayout& Layout() const { return layout_; }
    const palvex::ControlDesign& Design(ControlId id) const { return *layout_.Find(id)->design; }

    // Client pixels of a control, shrunk by inset on each side.
    RECT Pixels(ControlId id, int inset = 0) const {
        const palvex::PixelRect& r = layout_.Find(id)->formRect;
        return {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    }

private:
    RectanglesOnly measure_;
    palvex::FormLayout layout_;
    float twipsPerPixel_;
};

Rgb Colour(palvex::Rgb c) {
    return {c.red, c.green, c.blue};
}

// The capture with client coordinates.
class Client {
public:
    Client(const ScreenCapture& capture, POINT origin) : capture_(capture), origin_(origin) {}
    Rgb At(int x, int y) const { return capture_.At(x + origin_.x, y + origin_.y); }

    int Count(const RECT& r, Rgb colour, int tolerance) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) count += Near(At(x, y), colour, tolerance);
        }
        return count;
    }

    // The most frequent colour in r and its share of the pixels.
    std::pair<Rgb, double> Dominant(const RECT& r) const {
        std::map<int, int> counts;
        int total = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const Rgb c = At(x, y);
                ++counts[(c.r << 16) | (c.g << 8) | c.b];
                ++total;
            }
        }
        const auto best = std::max_element(counts.begin(), counts.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        if (best == counts.end()) return {{-1, -1, -1}, 0.0};
        const int c = best->first;
        return {{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}, double(best->second) / total};
    }

private:
    const ScreenCapture& capture_;
    POINT origin_;
};

std::string At(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string RectText(const RECT& r) {
    return At(r.left, r.top) + "-" + At(r.right, r.bottom);
}

void CheckDominant(Report& report, const Client& client, const std::string& name, RECT r,
                   Rgb colour) {
    const auto [seen, share] = client.Dominant(r);
    report.Check(Near(seen, colour, 2) && share >= 0.5, name,
                 "in " + RectText(r) + " the commonest colour is " + ToString(seen) + " (" +
                     std::to_string(int(share * 100)) + "%), expected " + ToString(colour));
}

void CheckTextColour(Report& report, const Client& client, const std::string& name, RECT r,
                     Rgb colour) {
    const int count = client.Count(r, colour, 8);
    report.Check(count >= 8, name,
                 std::to_string(count) + " pixels of " + ToString(colour) + " in " + RectText(r));
}

Rgb SysColour(int index) {
    const DWORD c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// A check box's caption: the pixels right of its box.
RECT CaptionPixels(RECT checkBox) {
    checkBox.left += kCheckBoxCaptionLeft;
    return checkBox;
}

// The caption in the colour that WM_CTLCOLORSTATIC sets: a visual style's
// check box draws its own (black) text colour instead.
void CheckCaptionColour(Report& report, const Client& client, const std::string& name,
                        RECT checkBox, Rgb colour) {
    const RECT r = CaptionPixels(checkBox);
    const int count = client.Count(r, colour, 8);
    const int black = client.Count(r, {0, 0, 0}, 24);
    report.Check(count >= 100 && black == 0, name,
                 std::to_string(count) + " pixels of " + ToString(colour) + " and " +
                     std::to_string(black) + " black ones in " + RectText(r));
}

// A caption the player can read: its letters stand on the check box's own
// background. Within the smallest rectangle that holds every pixel of the
// text's colour, the background shows between the strokes and the strokes
// are a fair part of it; a text background in the text's own colour would
// fill that rectangle with one solid bar.
void CheckCaptionLegible(Report& report, const Client& client, const std::string& name,
                         RECT checkBox, Rgb text, Rgb background) {
    const RECT r = CaptionPixels(checkBox);
    RECT letters{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!Near(client.At(x, y), text, 8)) continue;
            letters = {std::min<LONG>(letters.left, x), std::min<LONG>(letters.top, y),
                       std::max<LONG>(letters.right, x + 1), std::max<LONG>(letters.bottom, y + 1)};
        }
    }
    if (letters.left >= letters.right) {
        report.Fail(name, "no pixel of " + ToString(text) + " in " + RectText(r));
        return;
    }
    const double area = double(letters.right - letters.left) * (letters.bottom - letters.top);
    const double strokes = client.Count(letters, text, 8) / area;
    const double between = client.Count(letters, background, 2) / area;
    const std::string shares = "the letters' rectangle " + RectText(letters) + " is " +
                               std::to_string(int(strokes * 100)) + "% " + ToString(text) +
                               " and " + std::to_string(int(between * 100)) + "% " +
                               ToString(background);
    report.Note(name + ": " + shares);
    report.Check(strokes >= 0.1 && strokes <= 0.7 && between >= 0.25, name, shares);
}

// A disabled check box's caption, classic style: embossed, in the 3-D shadow
// colour over a 3-D highlight copy; a visual style draws it flat in grey.
void CheckEmbossedCaption(Report& report, const Client& client, const std::string& name,
                          RECT checkBox) {
    const RECT r = CaptionPixels(checkBox);
    const Rgb shadow = SysColour(COLOR_3DSHADOW), highlight = SysColour(COLOR_3DHILIGHT);
    const int shadows = client.Count(r, shadow, 2), highlights = client.Count(r, highlight, 2);
    report.Check(shadows >= 50 && highlights >= 50, name,
                 std::to_string(shadows) + " pixels of " + ToString(shadow) + " and " +
                     std::to_string(highlights) + " of " + ToString(highlight) + " in " +
                     RectText(r));
}

// The longest run of colour along length pixels from start, step by step.
int LongestRun(const Client& client, POINT start, POINT step, int length, Rgb colour) {
    int best = 0, run = 0;
    for (int i = 0; i < length; ++i) {
        run = Near(client.At(start.x + i * step.x, start.y + i * step.y), colour, 2) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The classic sunken edge (EDGE_SUNKEN) on the top and left of a text box's
// window: the 3-D shadow outside, the dark shadow inside. A visual style draws
// a flat one-colour frame instead. r is the window's rectangle.
void CheckSunkenTextBox(Report& report, const Client& client, const std::string& name, RECT r) {
    const Rgb shadow = SysColour(COLOR_3DSHADOW), dark = SysColour(COLOR_3DDKSHADOW);
    const int width = r.right - r.left, height = r.bottom - r.top;
    struct Line {
        const char* what;
        POINT start, step;
        int length;
        Rgb colour;
    };
    const Line lines[] = {
        {"top outer", {r.left, r.top}, {1, 0}, width - 1, shadow},
        {"left outer", {r.left, r.top}, {0, 1}, height - 1, shadow},
        {"top inner", {r.left + 1, r.top + 1}, {1, 0}, width - 3, dark},
        {"left inner", {r.left + 1, r.top + 1}, {0, 1}, height - 3, dark},
    };
    std::string wrong;
    for (const Line& line : lines) {
        const int run = LongestRun(client, line.start, line.step, line.length, line.colour);
        if (run < line.length) {
            wrong += std::string(" ") + line.what + ": " + std::to_string(run) + " of " +
                     std::to_string(line.length) + " pixels " + ToString(line.colour) + ";";
        }
    }
    report.Check(wrong.empty(), name, "in " + RectText(r) + ":" + wrong);
}

// A classic check box's box has the same sunken edge on its left: 13 pixels
// tall, vertically centred in the control.
void CheckSunkenCheckBox(Report& report, const Client& client, const std::string& name,
                         const RECT& r) {
    const int height = r.bottom - r.top;
    const Rgb shadow = SysColour(COLOR_3DSHADOW), dark = SysColour(COLOR_3DDKSHADOW);
    const int outer = LongestRun(client, {r.left, r.top}, {0, 1}, height, shadow);
    const int inner = LongestRun(client, {r.left + 1, r.top}, {0, 1}, height, dark);
    report.Check(outer >= 10 && inner >= 8, name,
                 "down x=" + std::to_string(r.left) + " " + std::to_string(outer) +
                     " pixels in a row of " + ToString(shadow) +
                     ", down x=" + std::to_string(r.left + 1) + " " + std::to_string(inner) +
                     " of " + ToString(dark));
}

// S1: a line of its outline's width along each edge of its rectangle, where
// that edge falls inside the client area.
void CheckOutline(Report& report, const Client& client, const Form1Layout& form, SIZE clientSize) {
    const RECT r = form.Pixels(ControlId::S1);
    const palvex::ControlDesign& s1 = form.Design(ControlId::S1);
    const Rgb outline = Colour(*s1.textColour);
    std::string wrong;
    auto line = [&](const char* edge, bool vertical, int at, int along) {
        int count = 0;
        for (int d = -3; d <= 3; ++d) {
            const int x = vertical ? at + d : along, y = vertical ? along : at + d;
            count += Near(client.At(x, y), outline, 2);
        }
        if (count != s1.outlinePixels) {
            wrong += std::string(" ") + edge + ": " + std::to_string(count) +
                     " outline pixels across " + (vertical ? "x=" : "y=") + std::to_string(at) +
                     " at " + (vertical ? "y=" : "x=") + std::to_string(along) + ";";
        }
    };
    // Clear of the controls: a tenth of the way along the top, halfway down the left.
    const int acrossAt = r.left + (r.right - r.left) / 10;
    const int downAt = r.top + (r.bottom - r.top) / 2;
    line("top", false, r.top, acrossAt);
    line("left", true, r.left, downAt);
    if (r.right < clientSize.cx - 3) line("right", true, r.right - 1, downAt);
    if (r.bottom < clientSize.cy - 3) line("bottom", false, r.bottom - 1, acrossAt);
    report.Check(wrong.empty(), "S1 outline " + ToString(outline), wrong);
}

// The window's own colour wherever no control lies, and Frame1's wherever none
// of the controls on it does (nor Text1, which lies over it): a grid of points
// kept 2 pixels clear of every control's edges and of S1's outline.
void CheckUncovered(Report& report, const Client& client, const Form1Layout& form,
                    SIZE clientSize) {
    constexpr int kClear = 2, kStep = 6;
    const RECT frame = form.Pixels(ControlId::Frame1);
    const auto around = [&](const RECT& r, int x, int y) {
        return x >= r.left - kClear && x < r.right + kClear && y >= r.top - kClear &&
               y < r.bottom + kClear;
    };
    const auto within = [&](const RECT& r, int x, int y) {
        return x >= r.left + kClear && x < r.right - kClear && y >= r.top + kClear &&
               y < r.bottom - kClear;
    };
    const RECT s1 = form.Pixels(ControlId::S1);
    const int outline = form.Design(ControlId::S1).outlinePixels;
    const Rgb background = Colour(palvex::Form1Design().background);
    const Rgb panel = Colour(*form.Design(ControlId::Frame1).background);
    int checked = 0;
    std::string wrong;
    for (int y = 0; y < clientSize.cy; y += kStep) {
        for (int x = 0; x < clientSize.cx; x += kStep) {
            bool covered = around(s1, x, y) && !within({s1.left + outline, s1.top + outline,
                                                        s1.right - outline, s1.bottom - outline},
                                                       x, y);
            for (const palvex::ControlLayout& c : form.Layout().Controls()) {
                const ControlId id = c.design->id;
                if (id == ControlId::S1) continue;
                const RECT r = form.Pixels(id);
                covered |=
                    id == ControlId::Frame1 ? around(r, x, y) && !within(r, x, y) : around(r, x, y);
            }
            if (covered) continue;
            const Rgb expected = within(frame, x, y) ? panel : background;
            const Rgb seen = client.At(x, y);
            ++checked;
            if (!Near(seen, expected, 2) && wrong.size() < 400) {
                wrong += " " + At(x, y) + " is " + ToString(seen) + ", expected " +
                         ToString(expected) + ";";
            }
        }
    }
    report.Check(wrong.empty() && checked >= 100,
                 "uncovered window " + ToString(background) + " and Frame1 " + ToString(panel),
                 std::to_string(checked) + " points checked:" + wrong);
}

// Captures the window once painting has settled: two captures in a row agree.
struct WindowCapture {
    ScreenCapture pixels;
    RECT outer{};
    RECT client{};
    POINT origin{};  // the client area's top-left corner on the screen
};

bool CaptureWhenStill(HWND form, WindowCapture& capture, DWORD timeoutMs) {
    ScreenCapture previous;
    return PollUntil(
        [&] {
            GetWindowRect(form, &capture.outer);
            GetClientRect(form, &capture.client);
            capture.origin = {0, 0};
            ClientToScreen(form, &capture.origin);
            previous = capture.pixels;
            return capture.pixels.Take(capture.outer) && previous.width() > 0 &&
                   capture.pixels == previous;
        },
        timeoutMs, 250);
}

}  // namespace

void RunPixels(Context& context) {
    Report& report = context.report;
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    // Nothing in front of it, no tooltip: the mouse is parked away from it.
    BringToForeground(form);
    ParkCursor();

    WindowCapture capture;
    const bool stable = CaptureWhenStill(form, capture, 10000);
    const std::wstring picture = context.resultPath + L".bmp";
    capture.pixels.SaveBmp(picture);
    context.report.Note("capture of the window saved as " + Narrow(picture));
    if (!report.Check(stable, "window paints and stays still",
                      "the capture kept changing for 10 s")) {
        return;
    }

    const RECT& outer = capture.outer;
    const RECT& clientRect = capture.client;
    const SIZE clientSize{clientRect.right, clientRect.bottom};
    const Client client(capture.pixels,
                        {capture.origin.x - outer.left, capture.origin.y - outer.top});
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const Form1Layout layout(dpi, {outer.right - outer.left, outer.bottom - outer.top});
    const auto pixels = [&](ControlId id, int inset = 0) { return layout.Pixels(id, inset); };
    const auto text = [&](ControlId id) { return Colour(*layout.Design(id).textColour); };
    const auto background = [&](ControlId id) { return Colour(*layout.Design(id).background); };

    CheckUncovered(report, client, layout, clientSize);
    CheckDominant(report, client, "Command3 face " + ToString(background(ControlId::Command3)),
                  pixels(ControlId::Command3, 5), background(ControlId::Command3));
    CheckOutline(report, client, layout, clientSize);

    struct Text {
        const char* name;
        ControlId label;
    };
    for (const Text& t : {Text{"Label7(0)", ControlId::Label7_0},
                          Text{"Label7(1)", ControlId::Label7_1}, Text{"Label5", ControlId::Label5},
                          Text{"Label1", ControlId::Label1}, Text{"Label8", ControlId::Label8}}) {
        CheckTextColour(report, client, std::string(t.name) + " text " + ToString(text(t.label)),
                        pixels(t.label), text(t.label));
    }
    // Labels have no background of their own: their parent shows around the letters.
    CheckDominant(report, client, "Label1 transparent on the window", pixels(ControlId::Label1),
                  Colour(palvex::Form1Design().background));
    CheckDominant(report, client, "Label5 transparent on Frame1", pixels(ControlId::Label5),
                  background(ControlId::Frame1));

    // Read-only text boxes keep the normal window background, and Text1 lies
    // over Frame1 rather than behind it.
    const DWORD window = GetSysColor(COLOR_WINDOW);
    const Rgb windowColour{GetRValue(window), GetGValue(window), GetBValue(window)};
    CheckDominant(report, client, "Text1 shown over Frame1, not greyed",
                  pixels(ControlId::Text1, 3), windowColour);
    CheckDominant(report, client, "Text2 not greyed", pixels(ControlId::Text2, 3), windowColour);

    // Check boxes and text boxes are drawn the classic way, in the colours the tool sets:
    // a visual style (Common Controls 6) would draw C1's caption in its own colour.
    CheckCaptionColour(report, client,
                       "C1 caption " + ToString(text(ControlId::C1)) + ", none black",
                       pixels(ControlId::C1), text(ControlId::C1));
    CheckCaptionLegible(report, client,
                        "C1 caption legible: " + ToString(text(ControlId::C1)) + " letters on " +
                            ToString(background(ControlId::C1)),
                        pixels(ControlId::C1), text(ControlId::C1), background(ControlId::C1));
    CheckEmbossedCaption(report, client, "C2 caption embossed (disabled)", pixels(ControlId::C2));
    CheckSunkenCheckBox(report, client, "C1 box sunken", pixels(ControlId::C1));
    CheckSunkenCheckBox(report, client, "C2 box sunken", pixels(ControlId::C2));
    CheckSunkenTextBox(report, client, "Text1 sunken edge", pixels(ControlId::Text1));
    CheckSunkenTextBox(report, client, "Text2 sunken edge", pixels(ControlId::Text2));
}

void RunWaitWindow(Context& context) {
    HWND form = nullptr;
    const bool shown = PollUntil(
        [&] {
            const auto windows = VisibleTopLevelWindows(kFormClass, 0);
            form = windows.empty() ? nullptr : windows.front();
            return form != nullptr;
        },
        60000, 100);
    if (!context.report.Check(shown, "tool window shows", "none within 60 s")) return;
    WindowCapture capture;
    if (!context.report.Check(CaptureWhenStill(form, capture, 10000), "tool window painted",
                              "it kept changing for 10 s")) {
        return;
    }
    // Where the window lies on the desktop, frame and caption included, for a
    // picture of it cut from the desktop's.
    RECT rect{};
    if (!context.report.Check(GetWindowRect(form, &rect) != FALSE, "tool window rectangle read",
                              "GetWindowRect failed")) {
        return;
    }
    context.report.Note("window " + std::to_string(rect.left) + " " + std::to_string(rect.top) +
                        " " + std::to_string(rect.right - rect.left) + " " +
                        std::to_string(rect.bottom - rect.top));
}

}  // namespace palvex_driver
