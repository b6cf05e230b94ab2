// The window at the screen's DPI and on a monitor of another one: its client
// area is 5775 x 3390 twips and its controls lie where FormLayout puts them;
// a WM_DPICHANGED (delivered inside the tool's process by the tests' own hook,
// dpi_hook.cpp) lays it out again at the new DPI, and a second one back gives
// the very pixels it had before (dpi). The DPI changing at each of the tool's
// own display switches, while it is minimized, as on a laptop at 150 %
// (dpi-switches), and while it asks its close question (dpi-question).
#include <cmath>
#include <string>

#include "app/form1_design.h"
#include "platform/form/form_layout.h"
#include "tests/wine/dpi_support.h"
#include "tests/wine/f9_press.h"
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

// Client size, control windows and (with pixels) key pixels against the
// layout at dpi. Returns Label1's letter height, 0 without pixels.
int CheckLaidOut(Report& report, HWND form, int dpi, const std::string& when, bool pixels = true) {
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
    if (!pixels) return 0;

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

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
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

// The window's placement as its own thread reads it (dpi_hook.cpp).
struct Placement {
    int show = -1;
    RECT normal{};
};

// Its thread notes it in properties, numbered: Wine may answer the message
// before the hook has run.
bool ReadPlacement(HWND form, Placement& placement) {
    static int serial = 0;
    ++serial;
    DWORD_PTR ignored = 0;
    if (!SendWithTimeout(form, RegisterWindowMessageW(L"PalvexTest_NotePlacement"),
                         static_cast<WPARAM>(serial), 0, ignored) ||
        !PollUntil([&] { return HookNumber(form, L"PalvexTest_PlacementSerial") == serial; }, 3000,
                   1)) {
        return false;
    }
    placement.show = HookNumber(form, L"PalvexTest_PlacementShow");
    placement.normal.left = HookNumber(form, L"PalvexTest_PlacementLeft");
    placement.normal.top = HookNumber(form, L"PalvexTest_PlacementTop");
    placement.normal.right = placement.normal.left + HookNumber(form, L"PalvexTest_PlacementWidth");
    placement.normal.bottom =
        placement.normal.top + HookNumber(form, L"PalvexTest_PlacementHeight");
    return true;
}

bool PressLeftButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    return SendInput(1, &input, sizeof input) == 1;
}

bool InMoveSize(HWND form) {
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    return GetGUIThreadInfo(WindowThreadId(form), &input) && (input.flags & GUI_INMOVESIZE);
}

// The size lock keeps the window's size: a drag of its bottom-right corner,
// as the player makes it, and a resize from outside are both put back. Sizes
// only: the centring may move the window meanwhile.
void CheckSizeLock(Report& report, HWND form, const std::string& at) {
    const RECT start = WindowRectOf(form);
    const std::string was = ", was " + SizeText(start.right - start.left, start.bottom - start.top);
    RECT now{};
    const auto putBack = [&] {
        return PollUntil(
            [&] {
                now = WindowRectOf(form);
                return !InMoveSize(form) && SameSize(now, start);
            },
            3000);
    };
    const auto nowText = [&] { return SizeText(now.right - now.left, now.bottom - now.top); };

    const POINT grip{start.right - 2, start.bottom - 2};
    DWORD_PTR hit = 0;
    SendWithTimeout(form, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y), hit);
    std::string problem;
    if (hit != HTBOTTOMRIGHT) {
        problem = "the point " + std::to_string(grip.x) + "," + std::to_string(grip.y) +
                  " is hit-test " + std::to_string(hit) + ", not the bottom-right corner";
    } else if (!MoveMouse(grip) || !PressLeftButton(true)) {
        problem = "the mouse did not get to the corner or press";
    } else {
        bool sizing = false;
        for (int step = 1; step <= 4; ++step) {
            MoveMouse({grip.x + 12 * step, grip.y + 9 * step});
            sizing = sizing || InMoveSize(form);
        }
        PressLeftButton(false);
        if (!sizing) {
            problem = "the drag did not start the window's sizing loop";
        } else if (!putBack()) {
            problem = "the window is " + nowText() + was;
        }
    }
    ParkCursor();
    report.Check(problem.empty(), "size lock puts back a drag of the border" + at, problem);

    problem.clear();
    if (!SetWindowPos(form, nullptr, 0, 0, start.right - start.left - 50,
                      start.bottom - start.top + 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        problem = "SetWindowPos failed, error " + std::to_string(GetLastError());
    } else if (!putBack()) {
        problem = "the window is " + nowText() + was;
    }
    report.Check(problem.empty(), "size lock puts back a resize from outside" + at, problem);
}

// Label1's letters in the size of the fonts at dpi: as tall as those at
// 96 dpi, measured on the same window, times dpi / 96.
void CheckFontSize(Report& report, int rows, int dpi, int rows96, const std::string& at) {
    const double expected = rows96 * dpi / 96.0;
    report.Check(
        rows > 0 && std::abs(rows - expected) <= 2,
        "Label1's letters in the size for " + std::to_string(dpi) + " dpi" + at,
        std::to_string(rows) + " rows of letters, " + std::to_string(rows96) + " at 96 dpi");
}

// Waits until the tool window is normal, enabled and in front, with the tool
// answering, and lies inside the screen.
bool CheckNormalOnScreen(Report& report, HWND form, const std::string& when) {
    const bool normal = PollUntil(
        [&] { return IsWindowVisible(form) && IsWindowEnabled(form) && !IsIconic(form); }, 5000);
    const bool answers = ToolIdle(form);
    const bool front = normal && BringToForeground(form);
    const RECT outer = WindowRectOf(form);
    const Size screen = ScreenMetrics();
    const bool inside = outer.left >= 0 && outer.top >= 0 && outer.right <= screen.width &&
                        outer.bottom <= screen.height;
    return report.Check(normal && answers && front && inside,
                        when + ": the tool window is normal, answers, in front and on the screen",
                        "it is " + WindowState(form) + (IsWindowEnabled(form) ? "" : ", disabled") +
                            (answers ? "" : ", no answer to WM_NULL") +
                            (front ? "" : ", not in front") + " at " + Text(outer) +
                            ", the screen " + ToString(screen));
}

// Between the presses of dpi-switches: the tool answers and stays minimized
// with its icon where it was, told the DPI of the display's mode (96 at
// 800 x 600, 144 at the desktop's), and its restore rectangle has that DPI's
// size.
void CheckMinimizedAtModeDpi(Report& report, HWND form, const RECT& icon, int screenDpi,
                             const std::string& when) {
    std::string wrong;
    if (!ToolIdle(form)) wrong += " no answer to WM_NULL within 3 s;";
    const RECT now = WindowRectOf(form);
    if (!IsIconic(form)) {
        wrong += " the window is " + WindowState(form) + ";";
    } else if (!EqualRect(&now, &icon)) {
        wrong += " its icon is at " + Text(now) + ", was at " + Text(icon) + ";";
    }
    const Size mode = CurrentMode();
    const int dpi = mode == kGameMode ? 96 : 144;
    const int told = ToldDpi(form, screenDpi);
    if (told != dpi) {
        wrong += " the hook told it " + std::to_string(told) + " dpi, the display " +
                 ToString(mode) + ";";
    }
    const SIZE outer = OuterSize(form, dpi);
    Placement placement;
    if (!ReadPlacement(form, placement)) {
        wrong += " its placement could not be read;";
    } else {
        const RECT& normal = placement.normal;
        if (placement.show != SW_SHOWMINIMIZED) {
            wrong += " its placement shows it with " + std::to_string(placement.show) + ";";
        }
        if (normal.right - normal.left != outer.cx || normal.bottom - normal.top != outer.cy) {
            wrong += " its restore rectangle is " + Text(normal) + ", expected " +
                     SizeText(outer.cx, outer.cy) + ";";
        }
    }
    if (!wrong.empty()) wrong += " " + HookCounts(form);
    report.Check(wrong.empty(),
                 when +
                     ": the tool answers and stays minimized as it was, its restore rectangle "
                     "the size for " +
                     std::to_string(dpi) + " dpi",
                 wrong);
}

constexpr int kDpiSwitchPairs = 20;
// The tool's GDI and USER objects are counted after this many presses, when
// each scaling has been made twice and Wine's caches have settled, and once
// the presses are over: a device context or a font left behind at each
// scaling change grows them by one or more a press.
constexpr int kObjectsWarmPresses = 4;
constexpr int kObjectSlack = 4;

}  // namespace

void RunDpi(Context& context) {
    Report& report = context.report;
    // The driver sees the screen in physical pixels, as the tool does.
    SetProcessDPIAware();
    const int systemDpi = ScreenDpi();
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

    DpiHooks hooks;
    if (!hooks.Install(report, context, form, false)) return;

    const int other = systemDpi == 144 ? 96 : 144;
    if (ChangeDpi(report, form, other, OuterSize(form, other))) {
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
}

// The player's 150 % laptop (in the 96-dpi session): each of the tool's own
// display switches changes the DPI (the hook, dpi_hook.cpp), 144 at the
// desktop's 1024 x 768 and 96 at 800 x 600, while the tool window is
// minimized. 20 F9 cycles with the Direct3D 9 game, each press checked as in
// the full-screen scenarios, then one more F9 minimizes the game and the tool
// is restored: laid out at 144 dpi, its size held by the size lock. Its GDI
// and USER objects, counted by the tests' hook inside it, do not grow over
// the presses.
void RunDpiSwitches(Context& context) {
    Report& report = context.report;
    SetProcessDPIAware();
    const int screenDpi = ScreenDpi();
    if (!report.Check(screenDpi == 96, "the screen is 96 dpi",
                      "it is " + std::to_string(screenDpi) + " dpi")) {
        return;
    }

    DpiHooks hooks;
    HWND tool = nullptr;
    RECT icon{};  // the minimized window's, which no DPI change may move or size
    int press = 0;
    ToolObjects objectsWarm;
    bool objectsCounted = false;
    FullScreenPairsExtras extras;
    extras.ready = [&](HWND form) {
        // Under Wine the watcher's minimize lands in two steps seen from here:
        // the window is iconic a moment before it has moved to its icon's
        // place. The icon is the rectangle an iconic window keeps.
        RECT previous{};
        PollUntil(
            [&] {
                const RECT now = WindowRectOf(form);
                const bool still = IsIconic(form) && EqualRect(&now, &previous);
                previous = now;
                return still;
            },
            5000, 100);
        icon = previous;
        if (hooks.Install(report, context, form, true)) tool = form;
    };
    extras.hidden = [&](HWND form) {
        CheckMinimizedAtModeDpi(report, form, icon, screenDpi,
                                "after press " + std::to_string(press));
        // Where each WM_DPICHANGED came from: one per press, each at the
        // tool's own display switch inside its tick, the window minimized.
        const int changes = HookNumber(form, L"PalvexTest_DisplayDpiChanges");
        const int ownInTick = HookNumber(form, L"PalvexTest_DisplayDpiChangesOwnInTick");
        const int iconic = HookNumber(form, L"PalvexTest_DisplayDpiChangesIconic");
        report.Note(HookCounts(form));
        ToolObjects objects;
        if (report.Check(objectsCounted && CountToolObjects(form, objects),
                         "the tests' hook counts the tool's GDI and USER objects after press " +
                             std::to_string(kObjectsWarmPresses) + " and at the end",
                         "no count within 5 s")) {
            CheckObjectsFlat(report, objectsWarm, objects, kObjectSlack,
                             " from press " + std::to_string(kObjectsWarmPresses) + " to press " +
                                 std::to_string(press));
        }
        report.Check(changes == press && ownInTick == changes && iconic == changes,
                     "each press changed the DPI once, at the tool's own display switch inside "
                     "its tick, the window minimized",
                     std::to_string(changes) + " changes for " + std::to_string(press) +
                         " presses, " + std::to_string(ownInTick) +
                         " at its own switch in a tick, " + std::to_string(iconic) +
                         " while minimized");

        if (!report.Check(RestoreWindow(form, 5000), "the tool window restored from outside",
                          "still minimized 5 s after SW_RESTORE") ||
            !CheckNormalOnScreen(report, form, "restored")) {
            return;
        }
        ParkCursor();
        const int rows144 = CheckLaidOut(report, form, 144, " once restored");
        CheckSizeLock(report, form, " at 144 dpi");
        // Fonts: against the same window at 96 dpi, as on a monitor of 100 %.
        if (ChangeDpiScaled(report, form, 96, 0, 0, " with the window normal")) {
            const int rows96 = CheckLaidOut(report, form, 96, " after a change back");
            CheckFontSize(report, rows144, 144, rows96, " once restored");
        }
    };
    const int pairs = PressFullScreenPairs(
        context, L"d3d9", kDpiSwitchPairs,
        [&] {
            if (!tool) return;
            if (press > 0) {
                CheckMinimizedAtModeDpi(report, tool, icon, screenDpi,
                                        "after press " + std::to_string(press));
            }
            if (press == kObjectsWarmPresses) objectsCounted = CountToolObjects(tool, objectsWarm);
            ++press;
        },
        extras);
    report.Check(pairs == kDpiSwitchPairs && tool,
                 "every press acted (" + std::to_string(kDpiSwitchPairs) + " each way)",
                 std::to_string(pairs) + " pairs passed");
}

DWORD DpiSwitchesTimeoutMs() {
    // A pair takes some 2 s, more under load; the set-up and the checks 30 s.
    return kDpiSwitchPairs * 6000 + 60000;
}

// A DPI change while the normal window asks its close question: the window
// is laid out at the new DPI behind the question, at the suggested top-left
// corner; No leaves it so, its size held by the size lock.
void RunDpiQuestion(Context& context) {
    Report& report = context.report;
    SetProcessDPIAware();
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    BringToForeground(form);
    ParkCursor();
    const int rows96 = CheckLaidOut(report, form, 96, " before the question");
    DpiHooks hooks;
    if (!hooks.Install(report, context, form, false)) return;

    PostMessageW(form, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    PollUntil(
        [&] {
            const auto boxes = VisibleTopLevelWindows(L"#32770", tool.id());
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        5000);
    wchar_t title[64] = {};
    if (box) GetWindowTextW(box, title, 64);
    if (!report.Check(box && Narrow(title) == "提示", "WM_CLOSE asks the close question",
                      box ? "the box is titled \"" + Narrow(title) + "\""
                          : "no dialog of the tool's process within 5 s")) {
        return;
    }

    const RECT before = WindowRectOf(form);
    constexpr int kDx = -40, kDy = -30;  // the suggested top-left corner, from the present one
    if (!ChangeDpiScaled(report, form, 144, kDx, kDy, " behind the question")) return;
    const RECT behind = WindowRectOf(form);
    report.Check(IsWindow(box) && IsWindowVisible(box), "the question stays open",
                 "it closed on the DPI change");
    report.Check(behind.left == before.left + kDx && behind.top == before.top + kDy,
                 "the window takes the suggested top-left corner",
                 "it is at " + Text(behind) + ", was " + Text(before));
    CheckLaidOut(report, form, 144, " behind the question", false);

    HWND no = GetDlgItem(box, IDNO);
    RECT button{};
    if (no) GetWindowRect(no, &button);
    const bool closed =
        no && ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2}) &&
        PollUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 3000);
    ParkCursor();
    if (!report.Check(closed, "No (clicked) closes the question",
                      no ? "the box is still open 3 s after a click on No" : "it has no No")) {
        return;
    }
    report.Check(!tool.HasExited(), "No leaves the tool running", "the tool ended");
    if (!CheckNormalOnScreen(report, form, "after No")) return;
    const RECT after = WindowRectOf(form);
    report.Check(EqualRect(&after, &behind) != 0, "No leaves the window where the change put it",
                 "it is at " + Text(after) + ", was " + Text(behind));
    const int rows144 = CheckLaidOut(report, form, 144, " after No");
    CheckFontSize(report, rows144, 144, rows96, " after No");
    CheckSizeLock(report, form, " at 144 dpi after No");
}

}  // namespace palvex_driver
