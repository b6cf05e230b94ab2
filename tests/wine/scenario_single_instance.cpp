// A second copy started while the first runs ends by itself, shows no window
// and leaves the first one alone.
#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// Windows of the second copy that became visible, as seen by a WinEvent hook.
DWORD watchedProcess = 0;
std::string shownBySecond;

void CALLBACK OnShow(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (object != OBJID_WINDOW || !window) return;
    if (watchedProcess && WindowProcessId(window) == watchedProcess && shownBySecond.empty()) {
        shownBySecond = DescribeWindow(window);
    }
}

LRESULT CALLBACK BystanderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window of the driver's own, in front of the tool, to see whether the
// second copy brings the first one forward.
HWND CreateBystander() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = BystanderProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PalvexDriverBystander";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"palvex driver",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    PumpMessages();
    return window;
}

}  // namespace

void RunSingleInstance(Context& context) {
    WithTool(context, [&](Report& report, ToolProcess& first, HWND form) {
        HWND bystander = CreateBystander();
        if (!report.Check(bystander && BringToForeground(bystander),
                          "driver's window comes in front of the tool",
                          "foreground is " + DescribeWindow(GetForegroundWindow()))) {
            return;
        }
        RECT before{};
        GetWindowRect(form, &before);

        ToolProcess second;
        std::string error;
        if (!second.Start(context.exePath, error, true)) {
            report.Fail("second copy starts", error);
            return;
        }
        watchedProcess = second.id();
        HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, OnShow,
                                             second.id(), 0, WINEVENT_OUTOFCONTEXT);
        second.Resume();

        // Watch for its windows until it has ended, by polling and through the hook.
        const ULONGLONG started = GetTickCount64();
        const bool ended = PollUntil(
            [&] {
                for (HWND window : VisibleTopLevelWindows(nullptr, second.id())) {
                    if (shownBySecond.empty()) shownBySecond = DescribeWindow(window);
                }
                return second.HasExited();
            },
            5000, 5);
        const ULONGLONG took = GetTickCount64() - started;
        PollUntil([] { return false; }, 200);  // events still on their way
        if (hook) UnhookWinEvent(hook);
        watchedProcess = 0;

        DWORD exitCode = 0;
        second.HasExited(&exitCode);
        report.Check(ended, "second copy ends by itself within 5 s",
                     "still running after " + std::to_string(took) + " ms");
        if (ended) {
            // Any exit code is acceptable.
            report.Note("second copy ended after " + std::to_string(took) + " ms with exit code " +
                        std::to_string(exitCode));
        }
        report.Check(shownBySecond.empty(), "second copy shows no window",
                     "it showed " + shownBySecond);

        RECT after{};
        GetWindowRect(form, &after);
        const bool firstUnchanged = !first.HasExited() && IsWindow(form) && IsWindowVisible(form) &&
                                    !IsIconic(form) && EqualRect(&before, &after);
        report.Check(firstUnchanged, "first copy goes on unchanged",
                     std::string("running ") + (first.HasExited() ? "no" : "yes") + ", window " +
                         DescribeWindow(form) + (IsIconic(form) ? ", minimized" : "") +
                         (EqualRect(&before, &after) ? "" : ", moved or resized"));
        report.Check(GetForegroundWindow() == bystander, "first copy is not brought to the front",
                     "foreground is now " + DescribeWindow(GetForegroundWindow()));
        DestroyWindow(bystander);
    });
}

}  // namespace palvex_driver
