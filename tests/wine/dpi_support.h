// What the scenarios that change the tool's DPI share (scenario_dpi.cpp,
// scenario_mouse.cpp, scenario_soak.cpp): the tests' hooks inside the tool's thread
// (dpi_hook.cpp), the numbers they leave in properties of the tool window,
// and the tool window's size at a DPI as FormLayout makes it from Form1's
// design, its client area in twips.
#pragma once

#include <windows.h>

#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {

// The screen's DPI as the driver's process reads it.
int ScreenDpi();

// The client size at dpi: Form1's client area in twips, in pixels at dpi.
SIZE ClientSize(int dpi);
// The outer size for that client area, with the frame that Wine draws at any
// DPI: the size Windows would suggest on a move to another monitor.
SIZE OuterSize(HWND form, int dpi);

// A number that the hooks left in a property of the tool window.
int HookNumber(HWND form, const wchar_t* name);
// The DPI that the hooks told the tool window last; the screen's before any.
int ToldDpi(HWND form, int screenDpi);
// What the display-switch hook saw and did, for a failure's detail.
std::string HookCounts(HWND form);

// Posts the request that the hook turns into WM_DPICHANGED to dpi with the
// rectangle Windows suggests (the present one scaled by the new DPI over the
// old), its top-left corner moved by (dx, dy), and returns at once.
void PostDpiRequestScaled(HWND form, int dpi, int dx, int dy);
// The same, and returns once the tool has handled it; false when it has not
// within 5 s.
bool PostDpiChangeScaled(HWND form, int dpi, int dx, int dy);
// The same as a check of the scenario's: "the tool handles a WM_DPICHANGED to
// dpi dpi" followed by when.
bool ChangeDpiScaled(Report& report, HWND form, int dpi, int dx, int dy, const std::string& when);
// How many of the driver's requests the tool has handled: every WM_DPICHANGED
// of the hooks' but those sent at display changes.
int RequestedDpiChangesHandled(HWND form);

// The GDI and USER objects that the tool's process holds, as the hook counts
// them inside it (Wine's GetGuiResources answers 0 for every process): all,
// and of them the ones a leak is likeliest among.
struct ToolObjects {
    int gdi = 0, dcs = 0, fonts = 0;
    int user = 0, windows = 0, menus = 0, cursors = 0;
};
// Asks the hook for the counts; false when it has not answered within 5 s or
// could not count.
bool CountToolObjects(HWND form, ToolObjects& objects);
// "GDI 40 (3 DCs, 9 fonts), USER 12 (10 windows, 1 menus, 1 cursors and icons)"
std::string ToolObjectsText(const ToolObjects& objects);
// The checks that neither count grew by more than slack from start to end:
// "the tool's GDI objects flat" and "the tool's USER objects flat", followed by over.
void CheckObjectsFlat(Report& report, const ToolObjects& start, const ToolObjects& end, int slack,
                      const std::string& over);

// The tests' hooks in the tool's thread: the one that turns the driver's
// requests into WM_DPICHANGED (and notes the programs the tool starts), and with displaySwitches
// the one that sends WM_DPICHANGED at display-mode changes as a 150 % laptop does (144 dpi at the
// desktop's 1024 x 768, 96 at 800 x 600). Removed when destroyed.
class DpiHooks {
public:
    DpiHooks() = default;
    DpiHooks(const DpiHooks&) = delete;
    DpiHooks& operator=(const DpiHooks&) = delete;
    ~DpiHooks();

    bool Install(Report& report, const Context& context, HWND form, bool displaySwitches);

private:
    HHOOK requests_ = nullptr;
    HHOOK display_ = nullptr;
};

}  // namespace palvex_driver
