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

constexpr bool kFreshDesktop_fresh = true, kFreshDesktop_as_is = false;

struct Scenario {
    // Its name; for a full-screen row, its variant ("" for the plain one).
    const wchar_t* name;
    void (*run)(Context&);
    const wchar_t* game;  // the full-screen stand-in it runs with, or ""
    bool fullScreenRow;
    bool freshDesktop;     // starts its own tools on a 1024 x 768 desktop with none open
    DWORD (*timeoutMs)();  // how long it may run
};

// The rows of scenarios.def; ROLE, SESSION and CTEST_SECONDS are CTest's.
#define PALVEX_SCENARIO(NAME, FUNCTION, GAME, ROLE, DESKTOP, SESSION, CTEST_SECONDS, WATCHDOG) \
    {L"" NAME, FUNCTION, L"" GAME, false, kFreshDesktop_##DESKTOP, WATCHDOG},
#define PALVEX_FULLSCREEN(KIND, VARIANT, FUNCTION) \
    {L"" VARIANT, FUNCTION, L"" KIND, true, true, DefaultWatchdogMs},
constexpr Scenario kScenarios[] = {
#include "tests/wine/scenarios.def"
};
#undef PALVEX_SCENARIO
#undef PALVEX_FULLSCREEN

// fullscreen-KIND, or fullscreen-KIND-VARIANT, for a full-screen row.
std::wstring NameOf(const Scenario& scenario) {
    if (!scenario.fullScreenRow) return scenario.name;
    std::wstring name = L"fullscreen-" + std::wstring(scenario.game);
    if (*scenario.name) name += L"-" + std::wstring(scenario.name);
    return name;
}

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

namespace palvex_driver {

DWORD DefaultWatchdogMs() {
    return 100000;
}

}  // namespace palvex_driver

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
        if (name == NameOf(candidate)) scenario = &candidate;
    }
    if (!scenario) {
        report.Fail("driver", "no scenario named " + Narrow(name));
        report.Done();
        return 2;
    }
    StartWatchdog(report, Narrow(name), scenario->timeoutMs());

    // Later scenarios change the display mode; each starts from 1024 x 768
    // with no copy of the tool left from an earlier one.
    std::string error;
    if (scenario->freshDesktop && !ResetDisplay(error)) report.Fail("display is 1024x768", error);
    const auto leftovers = VisibleTopLevelWindows(kFormClass, 0);
    if (scenario->freshDesktop && !leftovers.empty()) {
        report.Fail("no tool window before the scenario",
                    "already open: " + DescribeWindow(leftovers.front()));
    }

    if (report.failures() == 0) {
        Context context{report, argv[3], argv[2], scenario->game};
        scenario->run(context);
    }
    report.Done();
    return report.failures() == 0 ? 0 : 1;
}
