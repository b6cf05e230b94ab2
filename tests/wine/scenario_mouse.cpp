// The mouse: the hand cursor and the tooltip over Label3, and a click on the
// disabled C2 that changes nothing. The tooltip window is made only when the
// mouse first comes: until then the tool has not loaded COMCTL32 at all.
#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// Cursor handles belong to the process that loaded them (under Wine even the
// standard arrow), and their images cannot be read from here: the tests tell
// cursors apart by handle only.
HCURSOR CurrentCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

POINT OnScreen(HWND form, int x, int y) {
    POINT point{x, y};
    ClientToScreen(form, &point);
    return point;
}

// Moves the mouse to a client point in small steps, as a hand would, and
// waits until the cursor shown there has settled.
HCURSOR HoverAt(HWND form, int x, int y, HCURSOR differentFrom = nullptr) {
    for (int step = 3; step >= 0; --step) MoveMouse(OnScreen(form, x - step, y));
    HCURSOR cursor = nullptr;
    PollUntil(
        [&] {
            const HCURSOR previous = cursor;
            cursor = CurrentCursor();
            return cursor && cursor == previous && cursor != differentFrom;
        },
        3000, 100);
    return cursor;
}

struct TooltipSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindTooltip(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<TooltipSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    search.found = owner == search.processId && lstrcmpiW(name, L"tooltips_class32") == 0;
    return !search.found;
}

// Visible or not.
bool HasTooltipWindow(DWORD processId) {
    TooltipSearch search{processId, false};
    EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string VisibleTooltipText(DWORD processId) {
    for (HWND tip : VisibleTopLevelWindows(L"tooltips_class32", processId)) {
        const std::wstring text = ControlText(tip);
        if (!text.empty()) return Narrow(text);
    }
    return {};
}

void CheckLabel3(Report& report, HWND form, DWORD processId) {
    // Label3: 2580, 3120 twips, 225 high; its text starts at its left edge.
    const int labelX = 2580 / 15 + 30, labelY = 3120 / 15 + 7;
    const HCURSOR arrow = HoverAt(form, 40, 14);  // the empty top of the window
    const HCURSOR overLabel = HoverAt(form, labelX, labelY, arrow);
    report.Check(overLabel && overLabel != arrow, "own cursor over Label3",
                 "the cursor over Label3 is the one over the empty window (" +
                     Hex(reinterpret_cast<std::uintptr_t>(arrow)) + ")");

    const std::string expected = "点击进入吧！";
    std::string tip;
    PollUntil([&] { return (tip = VisibleTooltipText(processId)) == expected; }, 5000, 100);
    report.Check(tip == expected, "tooltip over Label3",
                 tip.empty() ? "no tooltip showed within 5 s" : "the tooltip says \"" + tip + "\"");

    const HCURSOR back = HoverAt(form, 40, 14, overLabel);
    report.Check(back == arrow, "normal cursor again off Label3",
                 "the cursor is " + Hex(reinterpret_cast<std::uintptr_t>(back)) + ", was " +
                     Hex(reinterpret_cast<std::uintptr_t>(arrow)) + " before");
}

// With the focus on Command3, a click on C2 and then Tab: the focus must go on
// to C1, as it does from Command3 (from C2 it would go to Text1). The Tab is
// the barrier that shows the click has been handled, since input is handled
// in the order it is sent; where Tab leads is the form's rule, tested
// natively (FormKeys).
void CheckClickOnC2(Report& report, HWND form) {
    HWND c2 = GetDlgItem(form, kIdC2), c1 = GetDlgItem(form, kIdC1),
         command3 = GetDlgItem(form, kIdCommand3);
    if (!c2 || !c1 || !command3) {
        report.Fail("a click on C2 changes nothing", "C2, C1 or Command3 missing");
        return;
    }
    const DWORD thread = WindowThreadId(form);
    if (!PollUntil([&] { return FocusOfThread(thread) == command3; }, 3000)) {
        report.Fail("a click on C2 changes nothing",
                    "the focus is not on Command3 to begin with but on " +
                        DescribeWindow(FocusOfThread(thread)));
        return;
    }
    RECT box{};
    GetWindowRect(c2, &box);
    ClickAt({box.left + 6, (box.top + box.bottom) / 2});  // on the box itself
    PressKey(VK_TAB);
    const bool focusMoved = PollUntil([&] { return FocusOfThread(thread) == c1; }, 3000);
    DWORD_PTR check = 0;
    SendWithTimeout(c2, BM_GETCHECK, 0, 0, check);
    report.Check(
        focusMoved && check == BST_CHECKED && !IsWindowEnabled(c2), "a click on C2 changes nothing",
        "after the click and Tab the focus is on " + DescribeWindow(FocusOfThread(thread)) +
            ", C2's BM_GETCHECK is " + std::to_string(check));
}

}  // namespace

void RunMouse(Context& context) {
    Report& report = context.report;
    ParkCursor();  // away from where the window will be
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    report.Check(!HasTooltipWindow(tool.id()), "no tooltip window before the mouse comes",
                 "the tool made its tooltip window at start-up");
    if (!report.Check(BringToForeground(form), "tool comes to the foreground",
                      "foreground is " + DescribeWindow(GetForegroundWindow()))) {
        return;
    }
    CheckClickOnC2(report, form);
    CheckLabel3(report, form, tool.id());
    ParkCursor();
}

}  // namespace palvex_driver
