// How the scenarios begin: a fresh tool, and for those with a game the
// catcher under the cursor before the game opens.
#include <string>

#include "tests/wine/f9_press.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {

HWND StartTool(Context& context, ToolProcess& tool) {
    std::string error;
    if (!tool.Start(context.exePath, error)) {
        context.report.Fail("tool starts", error);
        return nullptr;
    }
    HWND form = tool.WaitForForm(20000);
    if (!form) {
        DWORD exitCode = 0;
        context.report.Fail("tool starts",
                            tool.HasExited(&exitCode)
                                ? "PalvexCF.exe ended with exit code " + std::to_string(exitCode) +
                                      " before showing a window of class PalvexCF_Form1"
                                : "no visible window of class PalvexCF_Form1 within 20 s");
    }
    return form;
}

bool WithTool(Context& context, const std::function<void(Report&, ToolProcess&, HWND)>& body) {
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (form) body(context.report, tool, form);
    return form != nullptr;
}

HWND SetUpWithGame(Context& context, ToolProcess& tool, bool uncheckC1,
                   const std::function<bool()>& startGame) {
    Report& report = context.report;
    if (!NoGameYet(report)) return nullptr;
    HWND form = StartTool(context, tool);
    if (!form) return nullptr;
    if (uncheckC1 && !UncheckC1(report, form)) return nullptr;
    // The cursor where it stays before the game opens under it: Wine takes the
    // place where the pointer entered a window from the window's own thread,
    // which may handle it late, after a later move of the mouse.
    if (!report.Check(CreateCatcher(true) != nullptr, "driver's catcher window opens",
                      "CreateWindowExW failed, error " + std::to_string(GetLastError())) ||
        !report.Check(MoveMouse(kCursor), "cursor at 400,300", "the cursor did not get there")) {
        return nullptr;
    }
    return startGame() && WatcherMinimizes(report, form) ? form : nullptr;
}

}  // namespace palvex_driver
