// Measurements for scripts/bench, not tests: they write figures beside the
// result file and check only that every step they wait for happened.
//
// "reaction": how long F9 takes to act. With the stand-in game up, the driver
// presses F9 at random moments relative to the tool's 100 ms poll and times,
// at about 1 ms resolution, from its key-down to the game window minimized,
// and on the next press to the game window maximized. Between presses it waits
// as scenario_f9.cpp does: after a minimize for the delayed click that ends
// the lock-out, after a show for the game's click; then for the tool's thread
// to be idle. Writes "minimize MS TICK_MS" and "show MS TICK_MS" lines to
// RESULT-times.txt (TICK_MS to the game's own WM_SIZE, see AddTimes), and after each show "switch
// MS": key-down to the WM_DISPLAYCHANGE of its display switch (GetTickCount64, to the millisecond).
//
// TICK_MS, here and in the full-screen scenarios' lines, is the same reaction
// timed from the start of the Timer1 tick that first saw F9 down, as the
// tests' tick hook (tick_hook.cpp) marks it inside the program pressed: what
// the program takes once it has seen the key, without the wait for its next
// poll (0 to 100 ms), which spreads the key-down figure by more than the
// difference it is to tell. Both figures use the performance counter, which
// every process of the session reads alike.
//
// "fullscreen-reaction-KIND" (d3d9, dxgi, modeset): the same with a full-screen
// stand-in game, pressed and checked as its F9 scenario presses it
// (scenario_fullscreen.cpp), with the same random pause before each key-down.
// Each press prints what a player feels: "NOTE reaction KIND minimize MS
// TICK_MS", key-down to the game iconic with the desktop at its mode, and
// "NOTE reaction KIND show MS TICK_MS", key-down to the first frame the game
// presents after its reset (or re-entry into full screen), as the game
// reports it.
//
// Beside the tool, the limit: with PALVEX_REACTION_LIMIT=1, each of these
// scenarios presses the reaction limit too (bench/reference/reaction_limit.cpp,
// reaction_limit.exe beside PalvexCF.exe: the tool's calls on F9 and nothing
// else) in the same session, the two taking turns in blocks of
// PALVEX_REACTION_BLOCK presses each way (default 5), the tool first: each
// block starts its program and game afresh with the display at 1024 x 768, is
// pressed with the same random pauses and checked as the tool is, so that a
// burst of load falls on both alike. Each block begins with "NOTE reaction
// turn tool|limit N"; the limit's GDI figures are "limit minimize MS", "limit
// show MS" and "limit switch MS" lines, and the limit notes how long its own
// calls took in RESULT-limit-calls.txt (PALVEX_REACTION_LIMIT_LOG).
//
// "startup-time": starts the exe given as PALVEXCF_EXE (the tool or a
// reference program) several times, one copy at a time, and times from just
// before CreateProcessW to the first visible top-level window of that process.
// Writes "startup MS" lines to RESULT-times.txt.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/wine/f9_press.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

using palvex::standin::NowMs;

// A count from the environment: at least 1, else the fallback.
int EnvCount(const wchar_t* name, int fallback) {
    const double value = EnvNumber(name, fallback);
    return value >= 1 && value <= 1e6 ? static_cast<int>(value) : fallback;
}

// Presses in each direction.
int ReactionPresses() {
    return EnvCount(L"PALVEX_REACTION_PRESSES", 60);
}

// Whether the reaction limit takes turns with the tool, and in blocks of how many.
bool LimitTakesTurns() {
    return EnvNumber(L"PALVEX_REACTION_LIMIT", 0) == 1;
}

int BlockPresses() {
    return EnvCount(L"PALVEX_REACTION_BLOCK", 5);
}

// The reaction limit's exe, beside the tool's.
std::wstring LimitExe(const std::wstring& toolExe) {
    const size_t slash = toolExe.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring(L".") : toolExe.substr(0, slash)) +
           L"\\reaction_limit.exe";
}

int StartupRuns() {
    return EnvCount(L"PALVEX_STARTUP_RUNS", 10);
}

// The figures file beside the result file: reaction.txt -> reaction-times.txt.
class Times {
public:
    explicit Times(const std::wstring& resultPath) {
        std::wstring path = resultPath;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, L".txt") == 0)
            path.resize(path.size() - 4);
        file_ = _wfopen((path + L"-times.txt").c_str(), L"w");
    }
    ~Times() {
        if (file_) fclose(file_);
    }
    Times(const Times&) = delete;
    Times& operator=(const Times&) = delete;

    bool opened() const { return file_ != nullptr; }
    void Add(const char* what, double ms) {
        std::fprintf(file_, "%s %.3f\n", what, ms);
        std::fflush(file_);
    }
    void Add(const char* what, double ms, double sinceTickMs) {
        std::fprintf(file_, "%s %.3f %.3f\n", what, ms, sinceTickMs);
        std::fflush(file_);
    }

private:
    FILE* file_ = nullptr;
};

// Lets the driver's windows work for ms milliseconds.
void Pause(DWORD ms) {
    PollUntil([] { return false; }, ms, 1);
}

// F9 down and kept down (pressed again whenever Wine has released it) until
// reached() holds, unless the catcher released it first, in the tick's display
// switch; polled about every millisecond. Returns the milliseconds from
// key-down (start, NowMs just before it) to reached(), or -1 after
// kActTimeoutMs.
double TimePress(const std::function<bool()>& reached, bool releaseOnDisplayChange, double& start) {
    catcher.releaseF9OnDisplayChange = releaseOnDisplayChange;
    catcher.releasedF9 = false;
    start = NowMs();
    double took = -1;
    if (SendF9(true)) {
        while (NowMs() - start < kActTimeoutMs) {
            PumpMessages();  // the catcher's WM_DISPLAYCHANGE, sent by the tool's tick
            if (reached()) {
                took = NowMs() - start;
                break;
            }
            if (!catcher.releasedF9 && GetAsyncKeyState(VK_F9) >= 0) {
                ++catcher.pressedAgain;
                SendF9(true);
            }
            Sleep(1);
        }
    }
    if (!catcher.releasedF9) SendF9(false);
    catcher.releaseF9OnDisplayChange = false;
    return took;
}

// Pauses before a key-down so that key-downs fall anywhere in the tool's
// 100 ms poll: 0 to 299 ms, three polls, drawn from a seed that it notes.
class RandomPause {
public:
    explicit RandomPause(Report& report)
        : seed_(static_cast<unsigned>(GetTickCount64()) ^ GetCurrentProcessId()), random_(seed_) {
        report.Note("reaction: seed " + std::to_string(seed_));
    }
    void operator()() { Pause(static_cast<DWORD>(pauseMs_(random_))); }

private:
    unsigned seed_;
    std::mt19937 random_;
    std::uniform_int_distribution<int> pauseMs_{0, 299};
};

// Blocks of presses, the tool's and (when it takes turns) the limit's, one
// after the other until each has its presses: block(context, who, presses)
// runs one and returns its pairs that passed. The display goes back to
// 1024 x 768 after each block, where the next program reads it as the desktop's.
void TakeTurns(Context& context, const std::function<int(Context&, const char*, int)>& block) {
    Report& report = context.report;
    const int presses = ReactionPresses();
    if (!LimitTakesTurns()) {
        const int pairs = block(context, "tool", presses);
        report.Check(pairs == presses,
                     "every press acted (" + std::to_string(presses) + " each way)",
                     std::to_string(pairs) + " pairs passed");
        return;
    }
    Context limit{report, LimitExe(context.exePath), context.resultPath, context.game};
    // Where the limit notes how long its calls take: RESULT-limit-calls.txt.
    std::wstring calls = context.resultPath;
    if (calls.size() > 4 && calls.compare(calls.size() - 4, 4, L".txt") == 0)
        calls.resize(calls.size() - 4);
    calls += L"-limit-calls.txt";
    DeleteFileW(calls.c_str());
    SetEnvironmentVariableW(L"PALVEX_REACTION_LIMIT_LOG", calls.c_str());
    int done[2] = {0, 0};
    for (int turn = 0; done[0] < presses || done[1] < presses; ++turn) {
        const int who = turn % 2;
        if (done[who] >= presses) continue;
        const int asked = std::min(BlockPresses(), presses - done[who]);
        const char* name = who == 0 ? "tool" : "limit";
        report.Note("reaction turn " + std::string(name) + " " + std::to_string(asked));
        const int pairs = block(who == 0 ? context : limit, name, asked);
        done[who] += pairs;
        std::string error;
        if (pairs < asked || !ResetDisplay(error)) {
            if (!error.empty()) report.Fail("the display back at 1024x768 between turns", error);
            break;
        }
    }
    report.Check(done[0] == presses && done[1] == presses,
                 "every press acted (" + std::to_string(presses) + " each way, tool and limit)",
                 std::to_string(done[0]) + " pairs of the tool's and " + std::to_string(done[1]) +
                     " of the limit's passed");
}

// Reports a failed step (only failures: a passing step would add a line per press).
bool Step(Report& report, bool ok, const std::string& name, const std::string& detail) {
    if (!ok) report.Fail(name, detail);
    return ok;
}

}  // namespace

namespace {

// Each program's presses, and for each block besides the first the start of
// a program and its game (about 5 s, 20 s allowed).
DWORD TurnsTimeoutMs(DWORD perPair) {
    const DWORD programs = LimitTakesTurns() ? 2 : 1;
    const DWORD pairs = static_cast<DWORD>(ReactionPresses()) * programs;
    const DWORD blocks = LimitTakesTurns() ? pairs / static_cast<DWORD>(BlockPresses()) + 2 : 1;
    return pairs * perPair + blocks * 20000 + 60000;
}

}  // namespace

DWORD ReactionTimeoutMs() {
    // A press pair takes about 1.5 s: the press, the delayed click, the pauses.
    return TurnsTimeoutMs(4000);
}

namespace {

// The figures of a press that was seen to reach its effect took milliseconds
// after the key-down at start. From the tick that first saw F9 down, the
// effect is timed by the game itself: its WM_SIZE of that kind (SIZE_MINIMIZED
// or SIZE_MAXIMIZED), to the microsecond, where the driver's polls see it to
// about a millisecond only, which is as long as a whole GDI minimize takes.
// False (reported) when the tick or the game's time is missing.
bool AddTimes(Report& report, Times& times, const TickMarks& ticks, const StandInGame& game,
              WPARAM sized, const std::string& what, const std::string& press, double start,
              double took) {
    double tickStart = 0, sizedAt = 0;
    if (!Step(report, ticks.FirstDownTick(start, tickStart),
              press + ": the tick that first saw F9 down is marked",
              "no tick marked F9 down after the key-down")) {
        return false;
    }
    // The game's WM_SIZE may come a moment after its state is seen changed.
    const bool told = PollUntil(
        [&] { return game.SizedAt(sized, sizedAt) && sizedAt >= tickStart; }, kActTimeoutMs, 1);
    if (!Step(report, told, press + ": the game tells when its window was sized",
              "no WM_SIZE after the tick that saw F9 down")) {
        return false;
    }
    times.Add(what.c_str(), took, sizedAt - tickStart);
    return true;
}

// One block of GDI presses with the program of context (the tool or the
// limit): its figures go to times, after the prefix ("" or "limit ").
// Returns the pairs that passed.
int GdiBlock(Context& context, Times& times, TickMarks& ticks, RandomPause& pause,
             const std::string& prefix, int presses) {
    Report& report = context.report;
    if (!NoGameYet(report)) return 0;
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form || !ticks.Install(report, context.exePath, form)) return 0;
    CatcherCloser closer;
    if (!report.Check(CreateCatcher(false) != nullptr, "driver's catcher window opens",
                      "CreateWindowExW failed, error " + std::to_string(GetLastError()))) {
        return 0;
    }
    // The cursor where it stays before the game opens under it (scenario_f9.cpp).
    if (!report.Check(MoveMouse(kCursor), "cursor at 400,300", "the cursor did not get there")) {
        return 0;
    }
    StandInGame game;
    std::string error;
    if (!report.Check(game.Start(context.exePath, kGameTitle, 20000, error),
                      "the stand-in game opens", error)) {
        return 0;
    }
    HWND window = catcher.game = game.window();
    if (!WatcherMinimizes(report, form)) return 0;

    int minimized = 0, shown = 0;
    for (int i = 0; i < presses; ++i) {
        // Game shown (restored at first, maximized later): F9 minimizes it.
        pause();
        const int catcherClicks = catcher.clicks;
        double downStart = 0;
        const double down = TimePress([&] { return IsIconic(window) != 0; }, false, downStart);
        const std::string downPress = "press " + std::to_string(2 * i + 1);
        if (!Step(report, down >= 0, downPress + " minimizes the game",
                  "the game window is " + WindowState(window) + " after " +
                      std::to_string(kActTimeoutMs) + " ms") ||
            !AddTimes(report, times, ticks, game, SIZE_MINIMIZED, prefix + "minimize", downPress,
                      downStart, down)) {
            break;
        }
        ++minimized;
        if (!Step(report, WaitForDelayedClick(catcherClicks) && ToolIdle(form),
                  "the delayed click follows minimize " + std::to_string(i + 1),
                  "no click on the catcher within 3 s")) {
            break;
        }

        // Game minimized: F9 switches the display and shows it maximized.
        pause();
        const int gameClicks = game.Clicks();
        const int displayChanges = catcher.displayChanges;
        const ULONGLONG downAt = GetTickCount64();
        double upStart = 0;
        const double up =
            TimePress([&] { return IsZoomed(window) && !IsIconic(window); }, true, upStart);
        const std::string upPress = "press " + std::to_string(2 * i + 2);
        if (!Step(report, up >= 0, upPress + " shows the game",
                  "the game window is " + WindowState(window) + " after " +
                      std::to_string(kActTimeoutMs) + " ms") ||
            !AddTimes(report, times, ticks, game, SIZE_MAXIMIZED, prefix + "show", upPress, upStart,
                      up)) {
            break;
        }
        // The tick switches the display before it shows the game: how much of
        // the time that took (the catcher notes when its WM_DISPLAYCHANGE came).
        if (catcher.displayChanges > displayChanges) {
            times.Add((prefix + "switch").c_str(),
                      static_cast<double>(catcher.lastChange.at - downAt));
        }
        ++shown;
        const bool clicked =
            PollUntil([&] { return game.Clicks() > gameClicks; }, kActTimeoutMs) && ToolIdle(form);
        if (!Step(report, clicked, "the game's click follows show " + std::to_string(i + 1),
                  "the game received none")) {
            break;
        }
    }
    NotePressedAgain(report);
    return std::min(minimized, shown);
}

}  // namespace

void RunReaction(Context& context) {
    Times times(context.resultPath);
    if (!context.report.Check(times.opened(), "figures file opens", "cannot write it")) return;
    RandomPause pause(context.report);
    TickMarks ticks;
    TakeTurns(context, [&](Context& turn, const char* who, int presses) {
        return GdiBlock(turn, times, ticks, pause, std::string(who) == "limit" ? "limit " : "",
                        presses);
    });
}

DWORD FullScreenReactionTimeoutMs() {
    // A pair takes about 3 s: the game's mode changes, the delayed click, the
    // show's check that no second click follows, the pauses.
    return TurnsTimeoutMs(8000);
}

void RunFullScreenReaction(Context& context) {
    RandomPause pause(context.report);
    TickMarks ticks;
    FullScreenPairsExtras extras;
    extras.ticks = &ticks;
    TakeTurns(context, [&](Context& turn, const char*, int presses) {
        return PressFullScreenPairs(
            turn, turn.game, presses, [&] { pause(); }, extras);
    });
}

DWORD StartupTimeTimeoutMs() {
    return static_cast<DWORD>(StartupRuns()) * 30000 + 30000;
}

void RunStartupTime(Context& context) {
    Report& report = context.report;
    Times times(context.resultPath);
    if (!report.Check(times.opened(), "figures file opens", "cannot write it")) return;
    const int runs = StartupRuns();
    int timed = 0;
    for (int i = 0; i < runs; ++i) {
        ToolProcess program;
        std::string error;
        const double start = NowMs();
        if (!Step(report, program.Start(context.exePath, error), "start " + std::to_string(i + 1),
                  error)) {
            break;
        }
        const bool shown = PollUntil(
            [&] {
                return !VisibleTopLevelWindows(nullptr, program.id()).empty() ||
                       program.HasExited();
            },
            20000, 1);
        const double took = NowMs() - start;
        if (!Step(report, shown && !program.HasExited(),
                  "start " + std::to_string(i + 1) + " shows a window",
                  program.HasExited() ? "the program ended" : "none within 20 s")) {
            break;
        }
        times.Add("startup", took);
        ++timed;
        program.Terminate();
        // The next copy starts alone: the tool would end as a second one.
        Pause(200);
    }
    report.Check(timed == runs, "every start timed",
                 std::to_string(timed) + " of " + std::to_string(runs));
}

}  // namespace palvex_driver
