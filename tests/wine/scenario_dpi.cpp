// The window at the screen's DPI and on a monitor of another one: its client
// area is 5775 x 3390 twips and its controls lie where FormLayout puts them;
// a WM_DPICHANGED (delivered inside the tool's process by the tests' own hook,
// dpi_hook.cpp) lays it out again at the new DPI, and a second one back gives
// the very pixels it had before.
#include <cmath>
#include <string>

#include "app/form1_design.h"
#include "platform/form/form_layout.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::ControlId;

// Rectangles do not depend on how wide a text is.
class NoMeasure final : public palvex::TextMeasure {
public:
    int Width(const palvex::FontDesign&, std::u16string_view text) override {
        return static_cast<int>(text.size());
    }
    int LineHeight(const palvex::FontDesign&) override { return 1; }
};

constexpr Rgb kBackground{0, 64, 0};
constexpr Rgb kPanel{128, 255, 128};
constexpr Rgb kButton{0, 192, 0};
constexpr Rgb kWhite{255, 255, 255};

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

RECT ToRect(const palvex::PixelRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

struct Shot {
    ScreenCapture pixels;
    POINT origin{};  // the client area's top-left corner in the capture
    Rgb At(int x, int y) const { return pixels.At(x + origin.x, y + origin.y); }
};

// A capture of the window once two in a row agree.
bool TakeStill(HWND form, Shot& shot) {
    ScreenCapture previous;
    return PollUntil(
        [&] {
            RECT outer{};
            GetWindowRect(form, &outer);
            POINT origin{0, 0};
            ClientToScreen(form, &origin);
            shot.origin = {origin.x - outer.left, origin.y - outer.top};
            previous = shot.pixels;
            return shot.pixels.Take(outer) && previous.width() > 0 && shot.pixels == previous;
        },
        10000, 250);
}

// The rows of Label1 (white on the window) that hold any of its letters.
int TextRows(const Shot& shot, const RECT& r) {
    int rows = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (Near(shot.At(x, y), kWhite, 8)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Client size, control windows and key pixels against the layout at dpi.
// Returns Label1's letter height.
int CheckLaidOut(Report& report, HWND form, int dpi, const std::string& when) {
    NoMeasure measure;
    const palvex::FormLayout layout(palvex::Form1Design(), {dpi, dpi}, measure);
    const std::string at = " at " + std::to_string(dpi) + " dpi" + when;

    RECT client{};
    GetClientRect(form, &client);
    const double twipsWide = client.right * 1440.0 / dpi, twipsHigh = client.bottom * 1440.0 / dpi;
    report.Check(client.right == layout.ClientWidth() && client.bottom == layout.ClientHeight() &&
                     std::abs(twipsWide - 5775) <= 720.0 / dpi &&
                     std::abs(twipsHigh - 3390) <= 720.0 / dpi,
                 "client area 5775 x 3390 twips" + at,
                 std::to_string(client.right) + " x " + std::to_string(client.bottom) +
                     " pixels, the layout says " + std::to_string(layout.ClientWidth()) + " x " +
                     std::to_string(layout.ClientHeight()));

    const HWND frame = GetDlgItem(form, static_cast<int>(ControlId::Frame1));
    std::string wrong;
    for (const ControlId id : {ControlId::Text1, ControlId::C2, ControlId::Command3, ControlId::C1,
                               ControlId::Frame1, ControlId::Text2}) {
        const HWND parent = id == ControlId::Text2 ? frame : form;
        const HWND control = GetDlgItem(parent, static_cast<int>(id));
        RECT seen{};
        GetWindowRect(control, &seen);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&seen), 2);
        const RECT expected = ToRect(layout.Find(id)->formRect);
        if (!control || !EqualRect(&seen, &expected)) {
            wrong += " control " + std::to_string(static_cast<int>(id)) + " at " + Text(seen) +
                     ", expected " + Text(expected) + ";";
        }
    }
    report.Check(wrong.empty(), "controls where the layout puts them" + at, wrong);

    Shot shot;
    if (!report.Check(TakeStill(form, shot), "window paints and stays still" + at,
                      "the capture kept changing for 10 s")) {
        return 0;
    }
    const RECT panel = ToRect(layout.Find(ControlId::Frame1)->formRect);
    const RECT button = ToRect(layout.Find(ControlId::Command3)->formRect);
    struct Point {
        const char* what;
        int x, y;
        Rgb colour;
    };
    const Point points[] = {
        {"Frame1's top-left pixel", panel.left, panel.top, kPanel},
        {"left of Frame1", panel.left - 1, panel.top, kBackground},
        {"above Frame1", panel.left, panel.top - 1, kBackground},
        {"Frame1's bottom-right pixel", panel.right - 1, panel.bottom - 1, kPanel},
        {"right of Frame1", panel.right, panel.bottom - 1, kBackground},
        {"below Frame1", panel.right - 1, panel.bottom, kBackground},
        {"Command3's face", button.left + 6, button.bottom - 6, kButton},
        {"left of Command3", button.left - 1, button.bottom - 6, kBackground},
    };
    wrong.clear();
    for (const Point& p : points) {
        const Rgb seen = shot.At(p.x, p.y);
        if (!Near(seen, p.colour, 2)) {
            wrong += std::string(" ") + p.what + " (" + std::to_string(p.x) + "," +
                     std::to_string(p.y) + ") is " + ToString(seen) + ", expected " +
                     ToString(p.colour) + ";";
        }
    }
    report.Check(wrong.empty(), "key pixels where the layout puts them" + at, wrong);
    return TextRows(shot, ToRect(layout.Find(ControlId::Label1)->formRect));
}

// The outer size Windows would suggest for the client area at dpi.
SIZE SuggestedSize(HWND form, int dpi) {
    NoMeasure measure;
    const palvex::FormLayout layout(palvex::Form1Design(), {dpi, dpi}, measure);
    RECT outer{0, 0, layout.ClientWidth(), layout.ClientHeight()};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(form, GWL_EXSTYLE)));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

bool ChangeDpi(Report& report, HWND form, int dpi, SIZE outer) {
    const UINT request = RegisterWindowMessageW(L"PalvexTest_ChangeDpi");
    PostMessageW(form, request, MAKEWPARAM(dpi, dpi), MAKELPARAM(outer.cx, outer.cy));
    const bool resized = PollUntil(
        [&] {
            RECT now{};
            GetWindowRect(form, &now);
            return now.right - now.left == outer.cx && now.bottom - now.top == outer.cy;
        },
        5000);
    return report.Check(resized, "WM_DPICHANGED to " + std::to_string(dpi) + " dpi takes the size",
                        "the window kept another size for 5 s");
}

}  // namespace

void RunDpi(Context& context) {
    Report& report = context.report;
    // The driver sees the screen in physical pixels, as the tool does.
    SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    report.Note("the screen is " + std::to_string(systemDpi) + " dpi");

    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    BringToForeground(form);
    ParkCursor();
    const int rowsBefore = CheckLaidOut(report, form, systemDpi, "");
    Shot before;
    TakeStill(form, before);
    RECT outerBefore{};
    GetWindowRect(form, &outerBefore);

    const std::wstring hookPath = context.exePath.substr(0, context.exePath.rfind(L'\\')) +
                                  L"\\tests\\wine\\palvex_dpi_hook.dll";
    const HMODULE hookModule = LoadLibraryW(hookPath.c_str());
    const auto hookProc = hookModule ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                           GetProcAddress(hookModule, "PalvexDpiHook")))
                                     : nullptr;
    HHOOK hook = hookProc
                     ? SetWindowsHookExW(WH_GETMESSAGE, hookProc, hookModule, WindowThreadId(form))
                     : nullptr;
    if (!report.Check(hook != nullptr, "hook in the tool's thread",
                      "could not hook with " + Narrow(hookPath) + " (error " +
                          std::to_string(GetLastError()) + ")")) {
        return;
    }

    const int other = systemDpi == 144 ? 96 : 144;
    if (ChangeDpi(report, form, other, SuggestedSize(form, other))) {
        const int rows = CheckLaidOut(report, form, other, " after WM_DPICHANGED");
        // Fonts made again at the new size: Label1's letters grow with the DPI.
        const double expected = rowsBefore * double(other) / systemDpi;
        report.Check(
            std::abs(rows - expected) <= 2, "Label1's letters in the new DPI's size",
            std::to_string(rows) + " rows of letters, " + std::to_string(rowsBefore) + " before");
    }
    const SIZE back{outerBefore.right - outerBefore.left, outerBefore.bottom - outerBefore.top};
    if (ChangeDpi(report, form, systemDpi, back)) {
        CheckLaidOut(report, form, systemDpi, " after WM_DPICHANGED back");
        Shot after;
        TakeStill(form, after);
        report.Check(after.pixels == before.pixels, "WM_DPICHANGED back restores every pixel",
                     "the window differs from its capture before the changes");
        if (!(after.pixels == before.pixels)) {
            after.pixels.SaveBmp(context.resultPath + L".after.bmp");
            before.pixels.SaveBmp(context.resultPath + L".bmp");
        }
    }
    UnhookWindowsHookEx(hook);
}

}  // namespace palvex_driver
