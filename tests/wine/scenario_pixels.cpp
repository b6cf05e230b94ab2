// The window as the user sees it: a capture of the screen, checked at points
// and in rectangles taken from the window's design (twips, 15 per pixel).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

constexpr Rgb kBackground{0, 64, 0};
constexpr Rgb kPanel{128, 255, 128};
constexpr Rgb kButton{0, 192, 0};
constexpr Rgb kOutline{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBrightGreen{0, 255, 0};

constexpr int kTwipsPerPixel = 15;
constexpr int kFrameLeft = 150, kFrameTop = 390;  // Frame1's offset for its children

// A design rectangle in twips, relative to the client area.
struct Twips {
    int left, top, width, height;
};
constexpr Twips InFrame(Twips r) {
    return {r.left + kFrameLeft, r.top + kFrameTop, r.width, r.height};
}

constexpr Twips kLabel1{2340, 60, 1275, 315};
constexpr Twips kLabel8{150, 3150, 885, 195};
constexpr Twips kLabel5 = InFrame({270, 1170, 4875, 195});
constexpr Twips kLabel7_0 = InFrame({150, 1530, 1335, 195});
constexpr Twips kLabel7_1 = InFrame({420, 1770, 1005, 195});
constexpr Twips kText1{1590, 1890, 1305, 240};
constexpr Twips kText2 = InFrame({1440, 1770, 1305, 210});
constexpr Twips kCommand3{4080, 2520, 1545, 465};
constexpr Twips kC1{150, 2790, 3735, 285};  // white on the window, enabled
constexpr Twips kC2{150, 2520, 1935, 255};  // white on the window, disabled
constexpr int kCheckBoxCaptionLeft = 16;    // pixels: the box and its gap come first

// Client pixels covered by a design rectangle, shrunk by inset on each side.
RECT Pixels(Twips r, int inset = 0) {
    return {r.left / kTwipsPerPixel + inset, r.top / kTwipsPerPixel + inset,
            (r.left + r.width + kTwipsPerPixel - 1) / kTwipsPerPixel - inset,
            (r.top + r.height + kTwipsPerPixel - 1) / kTwipsPerPixel - inset};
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

void CheckPoints(Report& report, const Client& client, const char* name, Rgb colour,
                 std::initializer_list<POINT> points) {
    std::string wrong;
    for (POINT p : points) {
        const Rgb seen = client.At(p.x, p.y);
        if (!Near(seen, colour, 2)) wrong += " " + At(p.x, p.y) + " is " + ToString(seen) + ";";
    }
    report.Check(wrong.empty(), name, "expected " + ToString(colour) + ":" + wrong);
}

void CheckDominant(Report& report, const Client& client, const std::string& name, RECT r,
                   Rgb colour) {
    const auto [seen, share] = client.Dominant(r);
    report.Check(Near(seen, colour, 2) && share >= 0.5, name,
                 "in " + RectText(r) + " the commonest colour is " + ToString(seen) + " (" +
                     std::to_string(int(share * 100)) + "%), expected " + ToString(colour));
}

void CheckTextColour(Report& report, const Client& client, const std::string& name, Twips label,
                     Rgb colour) {
    const RECT r = Pixels(label);
    const int count = client.Count(r, colour, 8);
    report.Check(count >= 8, name,
                 std::to_string(count) + " pixels of " + ToString(colour) + " in " + RectText(r));
}

Rgb SysColour(int index) {
    const DWORD c = GetSysColor(index);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// A check box's caption: the pixels right of its box.
RECT CaptionPixels(Twips checkBox) {
    RECT r = Pixels(checkBox);
    r.left += kCheckBoxCaptionLeft;
    return r;
}

// The caption in the colour that WM_CTLCOLORSTATIC sets: a visual style's
// check box draws its own (black) text colour instead.
void CheckCaptionColour(Report& report, const Client& client, const std::string& name,
                        Twips checkBox, Rgb colour) {
    const RECT r = CaptionPixels(checkBox);
    const int count = client.Count(r, colour, 8);
    const int black = client.Count(r, {0, 0, 0}, 24);
    report.Check(count >= 100 && black == 0, name,
                 std::to_string(count) + " pixels of " + ToString(colour) + " and " +
                     std::to_string(black) + " black ones in " + RectText(r));
}

// A disabled check box's caption, classic style: embossed, in the 3-D shadow
// colour over a 3-D highlight copy; a visual style draws it flat in grey.
void CheckEmbossedCaption(Report& report, const Client& client, const std::string& name,
                          Twips checkBox) {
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
                         Twips checkBox) {
    const RECT r = Pixels(checkBox);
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

// S1: a 2-pixel line at client x or y = 2; its far edges at the window's outer
// size less 140 and 400 twips, when they fall inside the client area.
void CheckOutline(Report& report, const Client& client, SIZE clientSize, SIZE outer) {
    std::string wrong;
    auto line = [&](const char* edge, bool vertical, int at, int along) {
        int count = 0;
        for (int d = -3; d <= 3; ++d) {
            const int x = vertical ? at + d : along, y = vertical ? along : at + d;
            count += Near(client.At(x, y), kOutline, 2);
        }
        if (count != 2) {
            wrong += std::string(" ") + edge + ": " + std::to_string(count) +
                     " outline pixels across " + (vertical ? "x=" : "y=") + std::to_string(at) +
                     " at " + (vertical ? "y=" : "x=") + std::to_string(along) + ";";
        }
    };
    line("top", false, 2, 40);
    line("left", true, 2, 100);
    const double right = 2 + (outer.cx * kTwipsPerPixel - 140.0) / kTwipsPerPixel;
    const double bottom = 2 + (outer.cy * kTwipsPerPixel - 400.0) / kTwipsPerPixel;
    if (right < clientSize.cx - 3) line("right", true, int(std::lround(right)) - 1, 100);
    if (bottom < clientSize.cy - 3) line("bottom", false, int(std::lround(bottom)) - 1, 40);
    report.Check(wrong.empty(), "S1 outline (0,128,0)", wrong);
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
    const Client client(capture.pixels,
                        {capture.origin.x - outer.left, capture.origin.y - outer.top});
    CheckPoints(report, client, "background (0,64,0)", kBackground,
                {{6, 100}, {40, 14}, {6, 200}, {300, 14}});
    CheckPoints(report, client, "Frame1 (128,255,128)", kPanel, {{14, 31}, {210, 131}, {365, 121}});
    CheckDominant(report, client, "Command3 face (0,192,0)", Pixels(kCommand3, 5), kButton);
    CheckOutline(report, client, {clientRect.right, clientRect.bottom},
                 {outer.right - outer.left, outer.bottom - outer.top});

    CheckTextColour(report, client, "Label7(0) text blue", kLabel7_0, kBlue);
    CheckTextColour(report, client, "Label7(1) text blue", kLabel7_1, kBlue);
    CheckTextColour(report, client, "Label5 text red", kLabel5, kRed);
    CheckTextColour(report, client, "Label1 text white", kLabel1, kWhite);
    CheckTextColour(report, client, "Label8 text bright green", kLabel8, kBrightGreen);
    // Labels have no background of their own: their parent shows around the letters.
    CheckDominant(report, client, "Label1 transparent on the window", Pixels(kLabel1), kBackground);
    CheckDominant(report, client, "Label5 transparent on Frame1", Pixels(kLabel5), kPanel);

    // Read-only text boxes keep the normal window background, and Text1 lies
    // over Frame1 rather than behind it.
    const DWORD window = GetSysColor(COLOR_WINDOW);
    const Rgb windowColour{GetRValue(window), GetGValue(window), GetBValue(window)};
    CheckDominant(report, client, "Text1 shown over Frame1, not greyed", Pixels(kText1, 3),
                  windowColour);
    CheckDominant(report, client, "Text2 not greyed", Pixels(kText2, 3), windowColour);

    // Check boxes and text boxes are drawn the classic way, in the colours the tool sets,
    // whatever visual style the exe's Common Controls 6 would bring.
    CheckCaptionColour(report, client, "C1 caption white, none black", kC1, kWhite);
    CheckEmbossedCaption(report, client, "C2 caption embossed (disabled)", kC2);
    CheckSunkenCheckBox(report, client, "C1 box sunken", kC1);
    CheckSunkenCheckBox(report, client, "C2 box sunken", kC2);
    CheckSunkenTextBox(report, client, "Text1 sunken edge", Pixels(kText1));
    CheckSunkenTextBox(report, client, "Text2 sunken edge", Pixels(kText2));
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
    context.report.Check(CaptureWhenStill(form, capture, 10000), "tool window painted",
                         "it kept changing for 10 s");
}

}  // namespace palvex_driver
