// The Wine test driver: palvex_driver.exe SCENARIO RESULT_FILE PALVEXCF_EXE.
//
// Runs one scenario against fresh copies of PalvexCF.exe in the same (virtual)
// desktop and writes one PASS or FAIL line per check to RESULT_FILE, then DONE.
// Exits 0 when every check passed.
#include <windows.h>

#include <string>

#include "tests/wine/scenarios.h"

namespace {

using namespace palvex_driver;

struct Scenario {
    const wchar_t* name;
    void (*run)(Context&);
    bool test;                       // starts its own tools on a 1024 x 768 desktop with none open
    DWORD (*timeoutMs)() = nullptr;  // how long it may run, when not kScenarioTimeoutMs
};

constexpr Scenario kScenarios[] = {
    {L"layout", RunLayout, true},
    {L"keyboard", RunKeyboard, true},
    {L"mouse", RunMouse, true},
    {L"single-instance", RunSingleInstance, true},
    {L"resources", RunResources, true},
    {L"pixels", RunPixels, true},
    {L"watcher", RunWatcher, true},
    {L"behaviour", RunBehaviour, true},
    {L"centring", RunCentring, true},
    {L"f9-toggle", RunF9Toggle, true},
    {L"f9-without-c1", RunF9WithoutC1, true},
    {L"f9-without-game", RunF9WithoutGame, true},
    {L"lookalike-titles", RunLookalikeTitles, true},
    {L"two-games", RunTwoGames, true},
    {L"busy-game", RunBusyGame, true},
    {L"fullscreen-d3d9", RunFullScreenD3d9, true},
    {L"fullscreen-d3d9-without-c1", RunFullScreenD3d9WithoutC1, true},
    {L"fullscreen-d3d9-held", RunFullScreenD3d9Held, true},
    {L"fullscreen-d3d9-reset-fails", RunFullScreenD3d9ResetFails, true},
    {L"fullscreen-dxgi", RunFullScreenDxgi, true},
    {L"fullscreen-dxgi-without-c1", RunFullScreenDxgiWithoutC1, true},
    {L"fullscreen-dxgi-reset-fails", RunFullScreenDxgiResetFails, true},
    {L"fullscreen-modeset", RunFullScreenModeset, true},
    {L"fullscreen-modeset-without-c1", RunFullScreenModesetWithoutC1, true},
    {L"fullscreen-modeset-reset-fails", RunFullScreenModesetResetFails, true},
    {L"fullscreen-d3d9-no-device", RunFullScreenD3d9NoDevice, true},
    {L"fullscreen-d3d9-reset-hangs", RunFullScreenD3d9ResetHangs, true},
    {L"fullscreen-d3d9-closes-before-click", RunFullScreenD3d9ClosesBeforeClick, true},
    {L"fullscreen-d3d9-two-games", RunFullScreenD3d9TwoGames, true},
    {L"dpi", RunDpi, true},
    {L"dpi-switches", RunDpiSwitches, true, DpiSwitchesTimeoutMs},
    {L"dpi-question", RunDpiQuestion, true},
    {L"texts", RunTexts, false},
    {L"soak", RunSoak, true, SoakTimeoutMs},
    // For scripts/bench: measurements, not tests (scenario_reaction.cpp).
    {L"reaction", RunReaction, true, ReactionTimeoutMs},
    {L"fullscreen-reaction-d3d9", RunFullScreenReactionD3d9, true, FullScreenReactionTimeoutMs},
    {L"fullscreen-reaction-dxgi", RunFullScreenReactionDxgi, true, FullScreenReactionTimeoutMs},
    {L"fullscreen-reaction-modeset", RunFullScreenReactionModeset, true,
     FullScreenReactionTimeoutMs},
    {L"startup-time", RunStartupTime, false, StartupTimeTimeoutMs},
    // For scripts/run: waits until the tool that it started has shown and painted its window.
    {L"wait-window", RunWaitWindow, false},
    // For scripts/run: waits until the stand-in game has shown and painted its window.
    {L"wait-game", RunWaitGame, false},
};

// A scenario that runs longer than this (or its own timeoutMs) is reported and ended.
constexpr DWORD kScenarioTimeoutMs = 100000;

Report* crashReport = nullptr;

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
    if (crashReport) {
        crashReport->Fail(
            "driver", "crashed with exception " + Hex(exception->ExceptionRecord->ExceptionCode));
        crashReport->Done();
    }
    TerminateAllTools();
    ExitProcess(4);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        MessageBoxW(nullptr, L"usage: palvex_driver SCENARIO RESULT_FILE PALVEXCF_EXE",
                    L"palvex_driver", MB_OK);
        return 2;
    }
    Report report(argv[2]);
    if (!report.opened()) return 2;
    crashReport = &report;
    SetUnhandledExceptionFilter(ReportCrash);

    const std::wstring name = argv[1];
    const Scenario* scenario = nullptr;
    for (const auto& candidate : kScenarios) {
        if (name == candidate.name) scenario = &candidate;
    }
    if (!scenario) {
        report.Fail("driver", "no scenario named " + Narrow(name));
        report.Done();
        return 2;
    }
    StartWatchdog(report, Narrow(name),
                  scenario->timeoutMs ? scenario->timeoutMs() : kScenarioTimeoutMs);

    // Later scenarios change the display mode; each starts from 1024 x 768
    // with no copy of the tool left from an earlier one.
    std::string error;
    if (scenario->test && !ResetDisplay(error)) report.Fail("display is 1024x768", error);
    const auto leftovers = VisibleTopLevelWindows(kFormClass, 0);
    if (scenario->test && !leftovers.empty()) {
        report.Fail("no tool window before the scenario",
                    "already open: " + DescribeWindow(leftovers.front()));
    }

    if (report.failures() == 0) {
        Context context{report, argv[3], argv[2]};
        scenario->run(context);
    }
    report.Done();
    return report.failures() == 0 ? 0 : 1;
}
