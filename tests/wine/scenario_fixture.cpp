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

// The tests' hooks in the tool's process (dpi_hook.cpp).
namespace palvex_driver {
namespace {

HHOOK Hook(HMODULE module, const char* name, int kind, DWORD thread) {
    const auto proc =
        module
            ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
            : nullptr;
    return proc ? SetWindowsHookExW(kind, proc, module, thread) : nullptr;
}

}  // namespace

DpiHooks::~DpiHooks() {
    for (HHOOK hook : {requests_, display_}) {
        if (hook) UnhookWindowsHookEx(hook);
    }
}

bool DpiHooks::Install(Report& report, const Context& context, HWND form, bool displaySwitches) {
    const std::wstring path = context.exePath.substr(0, context.exePath.rfind(L'\\')) +
                              L"\\tests\\wine\\palvex_dpi_hook.dll";
    const HMODULE module = LoadLibraryW(path.c_str());
    const DWORD thread = WindowThreadId(form);
    requests_ = Hook(module, "PalvexDpiHook", WH_GETMESSAGE, thread);
    if (displaySwitches && requests_) {
        display_ = Hook(module, "PalvexDisplayDpiHook", WH_CALLWNDPROCRET, thread);
    }
    return report.Check(
        requests_ && (display_ || !displaySwitches),
        std::string("the tests' DPI hooks in the tool's thread") +
            (displaySwitches ? ", also at display switches" : ""),
        "could not hook with " + Narrow(path) + " (error " + std::to_string(GetLastError()) + ")");
}

int HookNumber(HWND form, const wchar_t* name) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(form, name)));
}

bool ChangeDpiScaled(Report& report, HWND form, int dpi, int dx, int dy, const std::string& when) {
    const int handled = HookNumber(form, L"PalvexTest_DpiHandled");
    PostMessageW(form, RegisterWindowMessageW(L"PalvexTest_ChangeDpiScaled"), MAKEWPARAM(dpi, dpi),
                 MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy)));
    return report.Check(
        PollUntil([&] { return HookNumber(form, L"PalvexTest_DpiHandled") > handled; }, 5000),
        "the tool handles a WM_DPICHANGED to " + std::to_string(dpi) + " dpi" + when,
        "it has not returned within 5 s");
}

}  // namespace palvex_driver
