// The tool's window as it opens: title, size, place, frame and check boxes.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/form1_design.h"
#include "resources/maker_texts.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {

namespace {

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void CheckTitle(Report& report, HWND form) {
    // The literal and PALVEX_YY_CHANNEL are joined by the compiler, so that macro has to stay a
    // string literal.
    const std::wstring expected =
        Widen("PalvexCF窗口化 支持全屏最小化、最大化 YY：" PALVEX_YY_CHANNEL);
    // Zeroed, so a failed read compares as an empty title; a title longer than 511 characters
    // would be cut and so not match.
    wchar_t title[512] = {};
    GetWindowTextW(form, title, 512);
    report.Check(expected == title, "title",
                 "got \"" + Narrow(title) + "\", expected \"" + Narrow(expected) + "\"");
}

void CheckSizeAndPlace(Report& report, HWND form) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // The pixel sizes expected below hold only at 96 dpi, so at any other setting this one failure
    // is reported and the rest of the method is skipped.
    if (!report.Check(dpi == 96, "screen is 96 dpi", "it is " + std::to_string(dpi) + " dpi")) {
        return;
    }

    RECT client{};
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    GetClientRect(form, &client);
    report.Check(client.right == 385 && client.bottom == 226, "client area 385x226",
                 "client area is " + Size(client.right, client.bottom));

    RECT outer{};
    GetWindowRect(form, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Twice the offset from the centre, so that an odd leftover pixel is allowed either way.
    const int offsetX2 = 2 * outer.left + width - screenWidth;
    const int offsetY2 = 2 * outer.top + height - screenHeight;
    // For a window 393 wide on a screen 1024 wide, left 315 gives 630 + 393 - 1024 = -1 and left
    // 316 gives 1, both accepted; left 314 gives -3 and fails.
    report.Check(std::abs(offsetX2) <= 2 && std::abs(offsetY2) <= 2, "centred on the screen",
                 "window " + Size(width, height) + " at (" + std::to_string(outer.left) + "," +
                     std::to_string(outer.top) + ") on a " + Size(screenWidth, screenHeight) +
                     " screen");

    report.Check(IsWindowVisible(form) && !IsIconic(form) && !IsZoomed(form), "normal state",
                 std::string("visible ") + (IsWindowVisible(form) ? "yes" : "no") + ", minimized " +
                     (IsIconic(form) ? "yes" : "no") + ", maximized " +
                     (IsZoomed(form) ? "yes" : "no"));
}

void CheckFrame(Report& report, HWND form) {
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(form, GWL_EXSTYLE);
    // Collects every departure, so that a single report names them all; empty means the frame is
    // right.
    std::string wrong;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a window
    // with only a border would pass a plain non-zero test.
    if ((style & WS_CAPTION) != WS_CAPTION) wrong += " no title bar;";
    if (!(style & WS_THICKFRAME)) wrong += " no sizing border;";
    if (!(style & WS_SYSMENU)) wrong += " no system menu;";
    if (!(style & WS_MINIMIZEBOX)) wrong += " no minimize button;";
    if (style & WS_MAXIMIZEBOX) wrong += " has a maximize button;";
    report.Check(wrong.empty(), "frame: sizing border, title bar without maximize button",
                 "style " + Hex(static_cast<DWORD>(style)) + ":" + wrong);

    // An owned window gets a button only with WS_EX_APPWINDOW, an unowned one without it;
    // WS_EX_TOOLWINDOW rules the button out in both cases.
    const bool taskbarButton =
        !(exStyle & WS_EX_TOOLWINDOW) &&
        (GetWindow(form, GW_OWNER) == nullptr || (exStyle & WS_EX_APPWINDOW));
    report.Check(taskbarButton, "has a taskbar button",
                 "extended style " + Hex(static_cast<DWORD>(exStyle)) + ", owner " +
                     DescribeWindow(GetWindow(form, GW_OWNER)));
}

void CheckBoxes(Report& report, HWND form) {
    struct Expected {
        const char* name;
        int id;
        bool enabled;
    };
    for (const Expected& box : {Expected{"C1 enabled and checked", kIdC1, true},
                                Expected{"C2 disabled and checked", kIdC2, false}}) {
        HWND control = GetDlgItem(form, box.id);
        if (!control) {
            report.Fail(box.name, "no child with id " + std::to_string(box.id));
            // Goes on to the next box, so a missing C1 does not hide the result for C2.
            continue;
        }
        // Zero is also BST_UNCHECKED, so answered is kept apart to tell an unchecked box from a
        // tool that did not reply.
        DWORD_PTR check = 0;
        const bool answered = SendWithTimeout(control, BM_GETCHECK, 0, 0, check);
        const bool enabled = IsWindowEnabled(control) != 0;
        report.Check(answered && check == BST_CHECKED && enabled == box.enabled, box.name,
                     std::string("enabled ") + (enabled ? "yes" : "no") + ", BM_GETCHECK " +
                         (answered ? std::to_string(check) : "no answer"));
    }
}

// Each surface's child windows from the top of the stack down are its
// windowed controls in the order of Form1Design().controls, topmost first.
void CheckStacking(Report& report, HWND form) {
    const palvex::FormDesign& design = palvex::Form1Design();
    std::vector<HWND> surfaces{form};
    for (const palvex::ControlDesign& control : design.controls) {
        if (control.kind == palvex::ControlKind::Panel) {
            // GetDlgItem searches direct children only, so a panel is found here only if it sits
            // on the form itself.
            surfaces.push_back(GetDlgItem(form, static_cast<int>(control.id)));
        }
    }
    for (HWND surface : surfaces) {
        // The form counts as 0, the same value a control without a parent gets below, so no
        // control may have the id 0.
        const int surfaceId = surface == form ? 0 : GetDlgCtrlID(surface);
        std::string expected, stacked;
        for (const palvex::ControlDesign& control : design.controls) {
            const int parent = control.parent ? static_cast<int>(*control.parent) : 0;
            // Controls without a window cannot turn up in the GetWindow walk below, so they are
            // left out of the expected list too.
            if (palvex::IsWindowed(control.kind) && parent == surfaceId) {
                expected += std::to_string(static_cast<int>(control.id)) + " ";
            }
        }
        // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it. Hidden children are
        // walked too, so an extra child fails the check as surely as a wrong order.
        for (HWND child = GetWindow(surface, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            // The space after each id keeps lists distinct: 1 and 12 give "1 12 ", while 11 and 2
            // give "11 2 ".
            stacked += std::to_string(GetDlgCtrlID(child)) + " ";
        }
        report.Check(
            stacked == expected,
            "controls stacked in Form1Design()'s order on surface " + std::to_string(surfaceId),
            "from the top: " + stacked + "; Form1Design(): " + expected);
    }
}

}  // namespace

// The checks only read the window's state, so they can run in any order and a failed one does not
// stop those after it.
void RunLayout(Context& context) {
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    CheckTitle(context.report, form);
    CheckSizeAndPlace(context.report, form);
    CheckFrame(context.report, form);
    CheckBoxes(context.report, form);
    CheckStacking(context.report, form);
}

}  // namespace palvex_driver
