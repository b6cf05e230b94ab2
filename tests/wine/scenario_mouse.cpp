// The mouse: the hand cursor and the tooltip over Label3, a click on Label3
// that starts the Windows folder's Explorer with the maker's address, and a
// click on the disabled C2 that changes nothing. The tooltip window is made
// only when the mouse first comes: until then the tool has not loaded
// COMCTL32 at all.
#include <windows.h>
// After windows.h, which they need:
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "app/form1_design.h"
#include "tests/wine/dpi_support.h"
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

// A point on Label3's text, in client pixels at dpi: Label3 lies at 2580,
// 3120 twips, 225 high, and its text starts at its left edge.
POINT OnLabel3(int dpi) {
    return {MulDiv(2580 + 450, dpi, 1440), MulDiv(3120 + 105, dpi, 1440)};
}

const std::string kLabel3Tip = "点击进入吧！";

// The tooltip that shows within 5 s, or "".
std::string TooltipShown(DWORD processId) {
    std::string tip;
    PollUntil([&] { return (tip = VisibleTooltipText(processId)) == kLabel3Tip; }, 5000, 100);
    return tip;
}

void CheckLabel3(Report& report, HWND form, DWORD processId) {
    const int labelX = OnLabel3(96).x, labelY = OnLabel3(96).y;
    const HCURSOR arrow = HoverAt(form, 40, 14);  // the empty top of the window
    const HCURSOR overLabel = HoverAt(form, labelX, labelY, arrow);
    report.Check(overLabel && overLabel != arrow, "own cursor over Label3",
                 "the cursor over Label3 is the one over the empty window (" +
                     Hex(reinterpret_cast<std::uintptr_t>(arrow)) + ")");

    const std::string tip = TooltipShown(processId);
    report.Check(tip == kLabel3Tip, "tooltip over Label3",
                 tip.empty() ? "no tooltip showed within 5 s" : "the tooltip says \"" + tip + "\"");

    const HCURSOR back = HoverAt(form, 40, 14, overLabel);
    report.Check(back == arrow, "normal cursor again off Label3",
                 "the cursor is " + Hex(reinterpret_cast<std::uintptr_t>(back)) + ", was " +
                     Hex(reinterpret_cast<std::uintptr_t>(arrow)) + " before");
}

// The processes that parent started and that still run (Toolhelp's parent ids).
std::vector<DWORD> ChildProcesses(DWORD parent) {
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent) {
            children.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return children;
}

std::wstring ImageOf(HANDLE process) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : L"";
}

// Ends a process that a click started, and whatever it started in turn, by
// their ids; waits until each has ended.
void EndStarted(DWORD id) {
    for (DWORD child : ChildProcesses(id)) EndStarted(child);
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// The text of a global atom whose number the hooks left in a property.
std::wstring HookText(HWND form, const wchar_t* name) {
    wchar_t text[256] = {};
    const auto atom = static_cast<ATOM>(HookNumber(form, name));
    return atom && GlobalGetAtomNameW(atom, text, 256) ? text : L"";
}

// A click on Label3 opens the maker's website: the tool starts the Explorer
// of the Windows folder (never one found beside the tool) with the address
// on its command line, which Windows' Explorer hands to the browser. The
// tests' hook notes what the tool asks CreateProcessW for (Wine's Explorer is
// a 64-bit process here, which the driver cannot read); the process must
// also really start. Wine's Explorer opens a window of its own for the
// address: the driver ends it by its id.
void CheckWebsiteClick(Report& report, HWND form, DWORD toolId) {
    const std::string name = "a click on Label3 starts Explorer with the maker's address";
    PostMessageW(form, RegisterWindowMessageW(L"PalvexTest_WatchStarts"), 0, 0);
    if (!PollUntil([&] { return HookNumber(form, L"PalvexTest_WatchingStarts") == 1; }, 3000)) {
        report.Fail(name, "the tests' hook could not watch the tool's CreateProcessW");
        return;
    }
    if (const std::vector<DWORD> before = ChildProcesses(toolId); !before.empty()) {
        report.Fail(name, "the tool runs " + std::to_string(before.size()) +
                              " processes of its own before the click");
        return;
    }
    POINT onLink = OnLabel3(96);
    ClientToScreen(form, &onLink);
    std::vector<DWORD> started;
    const bool clicked = ClickAt(onLink);
    PollUntil([&] { return !(started = ChildProcesses(toolId)).empty(); }, 10000, 10);
    ParkCursor();
    std::wstring image;
    if (!started.empty()) {
        if (HANDLE process =
                OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, started.front())) {
            image = ImageOf(process);
            CloseHandle(process);
        }
    }
    for (DWORD id : started) EndStarted(id);
    if (!clicked) {
        report.Fail(name, "the mouse did not get to Label3");
        return;
    }

    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    const std::wstring explorer = std::wstring(folder) + L"\\explorer.exe";
    // Wine runs its own Explorer from system32 for the Windows folder's.
    const std::wstring wineExplorer = std::wstring(folder) + L"\\system32\\explorer.exe";
    const std::wstring expectedLine = L"explorer.exe " + Widen(palvex::kWebsiteAddress);
    const std::wstring program = HookText(form, L"PalvexTest_StartedProgram");
    const std::wstring commandLine = HookText(form, L"PalvexTest_StartedCommandLine");
    const bool asked =
        lstrcmpiW(program.c_str(), explorer.c_str()) == 0 && commandLine == expectedLine;
    const bool runs = started.size() == 1 && (lstrcmpiW(image.c_str(), explorer.c_str()) == 0 ||
                                              lstrcmpiW(image.c_str(), wineExplorer.c_str()) == 0);
    report.Check(asked && runs, name,
                 "the tool asked for " + Narrow(program) + " with the command line \"" +
                     Narrow(commandLine) + "\" (expected " + Narrow(explorer) + " with \"" +
                     Narrow(expectedLine) + "\"); " + std::to_string(started.size()) +
                     " process(es) started" + (started.empty() ? "" : ", " + Narrow(image)));
}

// After a scaling change (WM_DPICHANGED to 144 dpi, from the tests' hook)
// the tooltip follows the link to its new place: hovered there, it shows.
// The tooltips were made at 96 dpi, when the mouse first came.
void CheckTooltipAfterDpiChange(Report& report, HWND form, DWORD processId) {
    const std::string name = "tooltip over Label3 at its new place after a change to 144 dpi";
    if (!BringToForeground(form)) {
        report.Fail(name, "the tool window is not in front");
        return;
    }
    if (!ChangeDpiScaled(report, form, 144, 0, 0, "")) return;
    // Left of the link, then onto its text: never over its place at 96 dpi.
    const POINT on = OnLabel3(144);
    HoverAt(form, on.x, on.y, nullptr);
    const std::string tip = TooltipShown(processId);
    report.Check(tip == kLabel3Tip, name,
                 tip.empty() ? "no tooltip showed within 5 s" : "the tooltip says \"" + tip + "\"");
    HoverAt(form, 40, 14);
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
    DpiHooks hooks;
    if (!hooks.Install(report, context, form, false)) return;
    CheckWebsiteClick(report, form, tool.id());
    CheckTooltipAfterDpiChange(report, form, tool.id());
    ParkCursor();
}

}  // namespace palvex_driver
