// F9 among windows that make the game hard to tell or to reach: titles that
// only look like the game's, two windows titled "CrossFire" at once, a game
// whose window thread is busy when F9 comes, and one frozen for good.
//
// The presses work as in scenario_f9.cpp: F9 is held down until the tick that
// saw it has acted, and released there; for a show, inside the driver's own
// handler of the WM_DISPLAYCHANGE that the tool's tick sends before it shows
// the game (f9_press.h). A window of the driver's under the cursor (the
// catcher) counts the delayed click that ends each minimize's lock-out, and
// the display changes. The stand-in games open in slots clear of the cursor,
// so that only the game that F9 shows covers it.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/wine/f9_press.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// Posted to the stand-in game with wParam = milliseconds: its window thread
// sleeps that long without pumping messages (tests/standin_game).
constexpr UINT kMakeBusy = WM_APP + 3;

// Where the stand-in games stand: inside 800 x 600 and clear of the catcher.
constexpr RECT kLeftSlot{0, 0, 340, 250};
constexpr RECT kRightSlot{460, 0, 800, 250};
constexpr RECT kLowerSlot{100, 280, 340, 460};

// The tool answers a message this soon after each step.
constexpr DWORD kAnswerMs = 1000;

// What a window looks like from outside: its state and where it is.
struct Look {
    std::string state;
    RECT rect{};
    bool operator==(const Look& other) const {
        return state == other.state && EqualRect(&rect, &other.rect);
    }
};

Look LookOf(HWND window) {
    Look look{WindowState(window), {}};
    GetWindowRect(window, &look.rect);
    return look;
}

std::string ToString(const Look& look) {
    return look.state + " at " + std::to_string(look.rect.left) + "," +
           std::to_string(look.rect.top) + " " + std::to_string(look.rect.right - look.rect.left) +
           "x" + std::to_string(look.rect.bottom - look.rect.top);
}

// Whether the window answers a message sent to it within timeoutMs.
bool Answers(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// ---------------------------------------------------------------------------
// Pressing F9

// One press that acts on a game: F9 held until one of the windows watched
// changes, or, for a show, until the display switches. Returns whether either
// happened; also stops early when stop() holds.
bool PressOnce(
    const std::vector<HWND>& watched, DWORD timeoutMs,
    const std::function<bool()>& stop = [] { return false; }) {
    std::vector<Look> before;
    for (HWND window : watched) before.push_back(LookOf(window));
    const int displayChanges = catcher.displayChanges;
    bool acted = false;
    HoldF9(
        [&] {
            for (size_t i = 0; i < watched.size(); ++i) {
                if (!(LookOf(watched[i]) == before[i])) acted = true;
            }
            return acted || stop();
        },
        timeoutMs, true);
    return acted || catcher.displayChanges != displayChanges;
}

// ---------------------------------------------------------------------------

// Starts a stand-in titled title in its slot. It opens there: a window moved
// from under the cursor leaves Wine's cursor beside it (standin_game.cpp).
bool StartGame(Context& context, StandInGame& game, const std::wstring& title, const RECT& slot) {
    std::string error;
    bool placed = game.Start(context.exePath, title, 20000, error, &slot);
    if (placed) {
        const Look look = LookOf(game.window());
        placed = look.state == "restored" && EqualRect(&look.rect, &slot);
        if (!placed) error = "it is not in its slot: " + ToString(look);
    }
    return context.report.Check(placed, "a window titled \"" + Narrow(title) + "\" opens", error);
}

bool CheckAnswers(Report& report, HWND form, const std::string& step) {
    return report.Check(Answers(form, kAnswerMs), step + ": the tool answers a message",
                        "no answer to WM_NULL within " + std::to_string(kAnswerMs) + " ms");
}

// Whether window a comes before window b in the Z order of top-level windows.
bool IsAbove(HWND a, HWND b) {
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == a) return true;
        if (window == b) return false;
    }
    return false;
}

std::string Which(HWND window, HWND first, HWND second) {
    if (window == first) return "the one started first";
    if (window == second) return "the one started second";
    return window ? DescribeWindow(window) : "none";
}

bool OpenCatcher(Report& report) {
    const bool opened = CreateCatcher(false) != nullptr;
    return report.Check(opened, "the driver's window under the cursor opens",
                        "CreateWindowExW failed, error " + std::to_string(GetLastError()));
}

// How each scenario here begins: no game window yet, then the tool and the
// catcher, and the cursor on the catcher before any game opens. Returns the
// tool's window, or 0 once a check has failed.
HWND StartToolAndCatcher(Context& context, ToolProcess& tool) {
    if (!NoGameYet(context.report)) return nullptr;
    HWND form = StartTool(context, tool);
    if (!form || !OpenCatcher(context.report)) return nullptr;
    if (!context.report.Check(MoveMouse(kCursor), "cursor at 400,300",
                              "the cursor did not get there")) {
        return nullptr;
    }
    return form;
}

// As StartToolAndCatcher, then the one game in the left slot, which the
// watcher minimizes the tool for.
HWND StartToolBesideGame(Context& context, ToolProcess& tool, StandInGame& game) {
    HWND form = StartToolAndCatcher(context, tool);
    if (!form || !StartGame(context, game, kGameTitle, kLeftSlot) ||
        !WatcherMinimizes(context.report, form)) {
        return nullptr;
    }
    return form;
}

}  // namespace

// ---------------------------------------------------------------------------
// Look-alike titles: windows titled "CrossFire - Folder" and "CrossFire
// launcher" are never the game, neither for F9 nor for the watcher, even when
// they lie above the game.

void RunLookalikeTitles(Context& context) {
    Report& report = context.report;
    CatcherCloser closer;
    ToolProcess tool;
    HWND form = StartToolAndCatcher(context, tool);
    if (!form) return;
    StandInGame folder, launcher;
    if (!StartGame(context, folder, L"CrossFire - Folder", kLeftSlot) ||
        !StartGame(context, launcher, L"CrossFire launcher", kRightSlot)) {
        return;
    }
    const ULONGLONG lookalikesUp = GetTickCount64();
    const std::vector<HWND> lookalikes{folder.window(), launcher.window()};
    const Look folderBefore = LookOf(folder.window()), launcherBefore = LookOf(launcher.window());
    const Look formBefore = LookOf(form);
    const int displayChanges = catcher.displayChanges;

    std::string what;
    auto changed = [&] {
        if (!(LookOf(form) == formBefore)) what = "the tool window is " + ToString(LookOf(form));
        if (!(LookOf(folder.window()) == folderBefore))
            what = "\"CrossFire - Folder\" is " + ToString(LookOf(folder.window()));
        if (!(LookOf(launcher.window()) == launcherBefore))
            what = "\"CrossFire launcher\" is " + ToString(LookOf(launcher.window()));
        if (catcher.displayChanges != displayChanges || CurrentMode() != kDesktop)
            what = "the display changed to " + ToString(CurrentMode());
        if (catcher.clicks != 0) what = "a click came";
        return !what.empty();
    };
    // Nothing shows that a tick has looked, so F9 stays down for ten of the
    // tool's 100 ms ticks while its thread answers before and after; then a
    // minimize's delayed click would come within 500 ms, and the watcher
    // looks once a second: the watch lasts at least 1.5 s more, and 3.5 s in
    // all since the look-alikes came up.
    const bool answeredBefore = Answers(form, kAnswerMs);
    HoldF9(changed, 1000);
    const bool answeredAfter = Answers(form, kAnswerMs);
    const DWORD watchMs = static_cast<DWORD>(
        std::max<LONGLONG>(1500, 3500 - static_cast<LONGLONG>(GetTickCount64() - lookalikesUp)));
    PollUntil(changed, watchMs);
    report.Check(answeredBefore && answeredAfter,
                 "the tool answers messages while F9 is held beside the look-alikes",
                 "no answer to WM_NULL within " + std::to_string(kAnswerMs) + " ms");
    report.Check(what.empty(),
                 "F9 held for 1 s beside \"CrossFire - Folder\" and \"CrossFire launcher\" "
                 "changes nothing, and the watcher leaves the tool",
                 what);

    // The game beside them, the look-alikes above it: F9 still finds the game.
    StandInGame game;
    if (!StartGame(context, game, kGameTitle, kLowerSlot)) return;
    if (!WatcherMinimizes(report, form)) return;
    for (HWND lookalike : lookalikes) {
        SetWindowPos(lookalike, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    const bool above = PollUntil(
        [&] {
            return IsAbove(folder.window(), game.window()) &&
                   IsAbove(launcher.window(), game.window());
        },
        3000);
    if (!report.Check(above, "the look-alikes lie above the game",
                      "the driver could not raise them above it")) {
        return;
    }
    const Look folderAbove = LookOf(folder.window()), launcherAbove = LookOf(launcher.window());
    const ULONGLONG pressed = GetTickCount64();
    const int clicks = catcher.clicks;
    const bool acted =
        PressOnce({game.window(), folder.window(), launcher.window()}, kActTimeoutMs);
    const ULONGLONG tookMs = GetTickCount64() - pressed;
    report.Check(acted && IsIconic(game.window()) && LookOf(folder.window()) == folderAbove &&
                     LookOf(launcher.window()) == launcherAbove,
                 "with the look-alikes above the game, F9 minimizes the game and only the game",
                 "the game is " + WindowState(game.window()) + ", \"CrossFire - Folder\" " +
                     ToString(LookOf(folder.window())) + ", \"CrossFire launcher\" " +
                     ToString(LookOf(launcher.window())));
    report.Note("F9 beside the game: the game minimized " + std::to_string(tookMs) +
                " ms after F9 went down (the look-alikes had F9 for 1000 ms)");
    WaitForDelayedClick(clicks);

    // Letter case is the lookup's business; the tool adds no rule of its own.
    // What Wine's FindWindowA does with a window titled "crossfire":
    std::string error;
    if (!game.Close(error)) {
        report.Fail("the game closes on WM_CLOSE", error);
        return;
    }
    StandInGame lowerCase;
    if (!StartGame(context, lowerCase, L"crossfire", kLowerSlot)) return;
    HWND found = FindWindowA(nullptr, "CrossFire");
    report.Note(std::string("FindWindowA(NULL, \"CrossFire\") with only a \"crossfire\" window "
                            "beside the look-alikes: ") +
                (found == lowerCase.window() ? "returns that window (it ignores letter case)"
                 : found                     ? "returns " + DescribeWindow(found)
                                             : "returns none"));
    const bool lowerActed = PressOnce({lowerCase.window()}, 1500) &&
                            PollUntil([&] { return IsZoomed(lowerCase.window()) != 0; }, 1500);
    report.Note("F9 then (the toggle due to show the game): " +
                (lowerActed ? "the \"crossfire\" window is " + WindowState(lowerCase.window()) +
                                  ", the display " + ToString(CurrentMode())
                            : std::string("nothing within 1.5 s")));
}

// ---------------------------------------------------------------------------
// Two windows titled "CrossFire": F9 acts on the one that FindWindowW (the
// same question as the tool's FindWindowA) returns just before the press and
// leaves the other; once that one has closed, F9 acts on the other. Wine leaves
// a minimized window where it was in the Z order, so the lookup still returns
// the window that F9 minimized, and the next F9 shows that same one.

namespace {

struct TwoGames {
    Report& report;
    HWND form;
    StandInGame& first;
    StandInGame& second;

    HWND Other(HWND window) const {
        return window == first.window() ? second.window() : first.window();
    }
    StandInGame& GameOf(HWND window) const { return window == first.window() ? first : second; }

    // What a press began with: the window that the lookup returned, the other
    // one and how that looked, the catcher's counts and the clicks that the
    // target had received.
    struct Before {
        HWND target, other;
        Look otherLook;
        int clicks, displayChanges, targetClicks;
    };

    // Notes which window the lookup returns, then holds F9 until that one or
    // the other changes.
    Before Press(const std::string& press) {
        HWND target = FindWindowW(nullptr, kGameTitle), other = Other(target);
        report.Note(press + ": FindWindowW returns " +
                    Which(target, first.window(), second.window()));
        const Before before{target,
                            other,
                            LookOf(other),
                            catcher.clicks,
                            catcher.displayChanges,
                            GameOf(target).Clicks()};
        std::vector<HWND> watched{target};
        if (IsWindow(other)) watched.push_back(other);
        PressOnce(watched, kActTimeoutMs);
        return before;
    }

    // Whether the other window is gone or as it was before the press.
    static bool OtherAsBefore(const Before& before) {
        return !IsWindow(before.other) || LookOf(before.other) == before.otherLook;
    }

    static std::string Windows(const Before& before) {
        return "it is " + WindowState(before.target) + "; the other, " +
               ToString(before.otherLook) + " before, is " + ToString(LookOf(before.other));
    }

    // After the press: the display at expected after one switch, and the tool
    // answering.
    void CheckSwitchedOnce(const std::string& press, const Before& before, Size expected) {
        Size mode;
        const bool atSize = WaitForMode(expected, mode);
        report.Check(atSize && catcher.displayChanges == before.displayChanges + 1,
                     press + " switches the display to " + ToString(expected) + " once",
                     std::to_string(catcher.displayChanges - before.displayChanges) +
                         " display changes; the display is " + ToString(mode));
        CheckAnswers(report, form, press);
    }

    // A press expected to minimize the window that the lookup returns, the
    // other window left as it is and the display back at the desktop's size.
    HWND Minimize(const std::string& press) {
        const Before before = Press(press);
        report.Check(IsIconic(before.target) && OtherAsBefore(before),
                     press + " minimizes the window that the lookup returns, and only that one",
                     Windows(before));
        const bool clicked = WaitForDelayedClick(before.clicks);
        report.Check(clicked, press + ": the delayed click comes where the cursor is",
                     "no click on the driver's window within 3 s; clicks on the games: " +
                         std::to_string(first.Clicks()) + ", " + std::to_string(second.Clicks()));
        CheckSwitchedOnce(press, before, kDesktop);
        return before.target;
    }

    // A press expected to show the window that the lookup returns maximized
    // at 800 x 600, the other left as it is.
    // The show is over once its click has landed on that window.
    HWND Show(const std::string& press) {
        const Before before = Press(press);
        HWND target = before.target;
        const bool clicked = WaitForShowClick(GameOf(target), before.targetClicks);
        report.Check(clicked, press + ": the click that ends the show lands on that window",
                     "it has received " +
                         std::to_string(GameOf(target).Clicks() - before.targetClicks) +
                         " clicks; the driver's window behind it " +
                         std::to_string(catcher.clicks - before.clicks));
        const bool shown = IsZoomed(target) && !IsIconic(target);
        report.Check(shown && OtherAsBefore(before),
                     press +
                         " shows the window that the lookup returns maximized, and only "
                         "that one",
                     Windows(before));
        CheckSwitchedOnce(press, before, kGameMode);
        return target;
    }
};

}  // namespace

void RunTwoGames(Context& context) {
    Report& report = context.report;
    CatcherCloser closer;
    ToolProcess tool;
    HWND form = StartToolAndCatcher(context, tool);
    if (!form) return;
    StandInGame first, second;
    if (!StartGame(context, first, kGameTitle, kLeftSlot) ||
        !StartGame(context, second, kGameTitle, kRightSlot) || !WatcherMinimizes(report, form)) {
        return;
    }
    TwoGames games{report, form, first, second};
    HWND minimized = games.Minimize("F9");
    HWND shown = games.Show("F9 again");
    report.Check(shown == minimized, "F9 again shows the window that F9 minimized",
                 "F9 minimized " + Which(minimized, first.window(), second.window()) +
                     ", F9 again showed " + Which(shown, first.window(), second.window()));
    HWND last = games.Minimize("F9 a third time");

    // The window that F9 acted on closes: the other one is the game now.
    StandInGame& closing = last == first.window() ? first : second;
    StandInGame& remaining = last == first.window() ? second : first;
    std::string error;
    if (!report.Check(closing.Close(error), "the window that F9 acted on closes", error)) return;
    const HWND found = FindWindowW(nullptr, kGameTitle);
    if (!report.Check(found == remaining.window(), "the lookup now returns the other window",
                      "it returns " + DescribeWindow(found))) {
        return;
    }
    games.Show("after the close, F9");
    games.Minimize("after the close, F9 again");
    report.Check(!tool.HasExited(), "the tool still runs", "PalvexCF.exe has ended");
    NotePressedAgain(report);
}

// ---------------------------------------------------------------------------
// A busy game: its window thread sleeps for kBusyMs without pumping messages,
// and F9 comes meanwhile, once when the toggle is due to minimize the game and
// once when it is due to show it.
//
// What the tool does (Wine 8): FindWindowA reads the title without a message,
// so the tick goes on to CloseWindow (or, for a show, the display switch and
// ShowWindow), and Wine makes those a message sent to the game's thread: the
// tool's thread waits inside CloseWindow / ShowWindow until the game wakes. It
// still answers messages sent to it meanwhile (a thread that waits for the
// answer to its own sent message handles those that come in), so
// SendMessageTimeout sees no hang; but it handles nothing posted: no timer, no
// repaint, no input, and no watcher, for the rest of the busy time. When the
// game wakes it takes the queued minimize (or show) at once, and the tick
// finishes as usual: the display switch, the tool's own minimize and the
// delayed click. A show differs in its order: the display is at 800 x 600 at
// once, but Wine's WM_DISPLAYCHANGE to every top-level window waits some 4 s
// for the busy game's thread before it gives up and goes on, and then
// ShowWindow waits for the rest of the busy time; so the desktop stays at
// 800 x 600 with the game still minimized until the game wakes, and then the
// game comes up maximized and takes the click. The measured times go to the
// result file as notes.
//
// Asserted: the tool never ends, handles sent and posted messages again within
// a few seconds of the game's answering again, leaves the display at 1024 x 768
// or 800 x 600, and the presses after that toggle the game as usual.

namespace {

constexpr DWORD kBusyMs = 5000;
// A tool that has not repainted for this long has stopped handling its queue.
constexpr DWORD kStuckMs = 1000;
constexpr DWORD kBackWithinMs = 3000;

// From a thread of its own, asks one window every 20 ms whether it answers a
// sent message within 200 ms and, with repaints, whether its thread handles
// its queue: the window is invalidated and must be repainted (only a thread
// that pumps its messages does that). Keeps the stretches without either.
class ResponseProbe {
public:
    struct Gap {
        ULONGLONG from, to;
    };

    ResponseProbe(HWND window, bool repaints) : window_(window), repaints_(repaints) {
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~ResponseProbe() { Stop(); }
    ResponseProbe(const ResponseProbe&) = delete;
    ResponseProbe& operator=(const ResponseProbe&) = delete;

    bool running() const { return thread_ != nullptr; }
    void Stop() {
        if (!thread_) return;
        stop_ = true;
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
        thread_ = nullptr;
    }

    ULONGLONG lastAnswer() const { return lastAnswer_; }
    ULONGLONG lastRepaint() const { return lastRepaint_; }
    // How long an invalidation has waited for its repaint, or 0.
    ULONGLONG repaintWaiting() const {
        const ULONGLONG since = invalidatedAt_;
        return since ? GetTickCount64() - since : 0;
    }
    // Read after Stop().
    const std::vector<Gap>& silences() const { return silences_; }
    const std::vector<Gap>& stalls() const { return stalls_; }

private:
    static DWORD WINAPI Run(void* self) {
        static_cast<ResponseProbe*>(self)->Loop();
        return 0;
    }

    void Loop() {
        ULONGLONG silentSince = 0;
        while (!stop_) {
            const ULONGLONG asked = GetTickCount64();
            DWORD_PTR result = 0;
            const bool answered =
                SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 200, &result) != 0;
            const ULONGLONG now = GetTickCount64();
            if (answered) {
                if (silentSince) silences_.push_back({silentSince, now});
                silentSince = 0;
                lastAnswer_ = now;
            } else if (!silentSince) {
                silentSince = asked;
            }
            if (repaints_) Repaint(now);
            Sleep(20);
        }
        if (silentSince) silences_.push_back({silentSince, 0});
        if (invalidatedAt_ && GetTickCount64() - invalidatedAt_ > kSlowRepaintMs)
            stalls_.push_back({invalidatedAt_, 0});
    }

    void Repaint(ULONGLONG now) {
        if (!invalidatedAt_) {
            InvalidateRect(window_, nullptr, FALSE);
            invalidatedAt_ = now;
        } else if (!GetUpdateRect(window_, nullptr, FALSE)) {
            if (now - invalidatedAt_ > kSlowRepaintMs) stalls_.push_back({invalidatedAt_, now});
            invalidatedAt_ = 0;
            lastRepaint_ = now;
        }
    }

    static constexpr ULONGLONG kSlowRepaintMs = 300;
    HWND window_;
    bool repaints_;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<ULONGLONG> lastAnswer_{0}, lastRepaint_{0}, invalidatedAt_{0};
    std::vector<Gap> silences_, stalls_;
};

std::string Longest(const std::vector<ResponseProbe::Gap>& gaps, ULONGLONG origin) {
    const ResponseProbe::Gap* longest = nullptr;
    for (const auto& gap : gaps) {
        if (!longest || (gap.to ? gap.to : GetTickCount64()) - gap.from >
                            (longest->to ? longest->to : GetTickCount64()) - longest->from) {
            longest = &gap;
        }
    }
    if (!longest) return "none";
    auto at = [&](ULONGLONG t) { return std::to_string(static_cast<LONGLONG>(t - origin)); };
    return longest->to ? std::to_string(longest->to - longest->from) + " ms (from " +
                             at(longest->from) + " to " + at(longest->to) + " ms)"
                       : "from " + at(longest->from) + " ms until the end of the watch";
}

struct BusySession {
    Report& report;
    ToolProcess& tool;
    HWND form;
    StandInGame& game;
};

// Makes the game busy, presses F9 until the tool's tick has taken it, and
// measures what follows until the tool is back.
void PressWhileBusy(BusySession& session, const std::string& press) {
    Report& report = session.report;
    HWND form = session.form, game = session.game.window();
    if (IsIconic(form) && !RestoreWindow(form, kActTimeoutMs)) {
        report.Fail(press + ": the driver restores the tool window", "it stays minimized");
        return;
    }
    const Look gameBefore = LookOf(game);
    const int clicksBefore = catcher.clicks, gameClicksBefore = session.game.Clicks();
    const int displayChanges = catcher.displayChanges;
    // When the driver first saw each thing change.
    const Size modeBefore = CurrentMode();
    ULONGLONG modeChanged = 0, gameChanged = 0, toolMinimized = 0;
    auto sample = [&] {
        const ULONGLONG now = GetTickCount64();
        if (!modeChanged && CurrentMode() != modeBefore) modeChanged = now;
        if (!gameChanged && !(LookOf(game) == gameBefore)) gameChanged = now;
        if (!toolMinimized && IsIconic(form)) toolMinimized = now;
    };

    ResponseProbe toolProbe(form, true), gameProbe(game, false);
    if (!report.Check(toolProbe.running() && gameProbe.running(),
                      press + ": the driver's probes start", "CreateThread failed")) {
        return;
    }
    const ULONGLONG origin = GetTickCount64();
    PostMessageW(game, kMakeBusy, kBusyMs, 0);
    if (!report.Check(PollUntil([&] { return !Answers(game, 200); }, 2000),
                      press + ": the game's window thread turns busy",
                      "it still answers 2 s after kMakeBusy")) {
        return;
    }
    // F9 down until the tick acts, or its thread has been stuck for kStuckMs.
    const ULONGLONG down = GetTickCount64();
    PressOnce({game}, kBusyMs + kActTimeoutMs, [&] {
        sample();
        return toolProbe.repaintWaiting() >= kStuckMs;
    });
    const ULONGLONG up = GetTickCount64();

    // The game wakes, then the tool comes back.
    const bool gameBack = PollUntil(
        [&] {
            sample();
            return gameProbe.lastAnswer() > up;
        },
        kBusyMs + kActTimeoutMs);
    const ULONGLONG gameBackAt = gameProbe.lastAnswer();
    const bool toolBack = gameBack && PollUntil(
                                          [&] {
                                              sample();
                                              return toolProbe.lastAnswer() > gameBackAt &&
                                                     toolProbe.lastRepaint() > gameBackAt;
                                          },
                                          kBackWithinMs);
    toolProbe.Stop();
    gameProbe.Stop();
    report.Check(gameBack, press + ": the game answers again when its busy time is over",
                 "no answer within " + std::to_string((kBusyMs + kActTimeoutMs) / 1000) +
                     " s of F9 going up");
    report.Check(!session.tool.HasExited(), press + ": the tool still runs",
                 "PalvexCF.exe has ended");
    report.Check(toolBack,
                 press +
                     ": within 3 s of the game's answering again, the tool answers sent "
                     "messages and repaints",
                 "last answer " + std::to_string(toolProbe.lastAnswer() - origin) +
                     " ms, last repaint " + std::to_string(toolProbe.lastRepaint() - origin) +
                     " ms, the game back at " + std::to_string(gameBackAt - origin) +
                     " ms after kMakeBusy");
    Size mode = CurrentMode();
    const bool sizeOk = PollUntil(
        [&] {
            sample();
            return (mode = CurrentMode()) == kDesktop || mode == kGameMode;
        },
        kActTimeoutMs);
    report.Check(sizeOk, press + ": the display is at 1024x768 or 800x600",
                 "it is " + ToString(mode));
    // The next press may follow once the tick's last action has landed: the
    // delayed click after a minimize, the game's click after a show.
    if (IsIconic(game)) {
        WaitForDelayedClick(clicksBefore);
    } else if (gameBefore.state == "minimized") {
        report.Check(WaitForShowClick(session.game, gameClicksBefore),
                     press + ": the show ends with its click on the game",
                     "the game is " + WindowState(game) + " and has received no click");
    }

    sample();
    const int changes = catcher.displayChanges - displayChanges;
    auto ms = [&](ULONGLONG t) {
        return t ? std::to_string(static_cast<LONGLONG>(t - origin)) : std::string("never");
    };
    report.Note(press + ", times in ms after kMakeBusy (" + std::to_string(kBusyMs) +
                " ms): F9 down at " + ms(down) + ", up at " + ms(up) + "; the game silent for " +
                Longest(gameProbe.silences(), origin) +
                "; the display change reached the driver at " +
                ms(changes ? catcher.lastChange.at : 0) + ", the mode changed at " +
                ms(modeChanged) + ", the game changed at " + ms(gameChanged) +
                ", the tool window minimized at " + ms(toolMinimized));
    report.Note(press +
                ": the tool's longest stretch without answering SendMessageTimeout "
                "(200 ms): " +
                Longest(toolProbe.silences(), origin) +
                "; its longest wait for a repaint: " + Longest(toolProbe.stalls(), origin));
    report.Note(press + ": the game was " + ToString(gameBefore) + ", is " +
                ToString(LookOf(game)) + "; " + std::to_string(changes) +
                " display changes, the display at " + ToString(mode) + "; the tool window " +
                WindowState(form) + "; clicks: " + std::to_string(catcher.clicks - clicksBefore) +
                " on the driver's window, " +
                std::to_string(session.game.Clicks() - gameClicksBefore) + " on the game");
}

// A press after the busy ones: the game toggles as usual.
void PressNormally(BusySession& session, const std::string& press) {
    Report& report = session.report;
    HWND game = session.game.window();
    const bool wasIconic = IsIconic(game);
    const int clicks = catcher.clicks, gameClicks = session.game.Clicks();
    PressOnce({game}, kActTimeoutMs);
    Size mode;
    if (wasIconic) {
        // Over once its click has landed on the game.
        const bool clicked = WaitForShowClick(session.game, gameClicks);
        const bool shown = clicked && IsZoomed(game) && !IsIconic(game);
        const bool atSize = WaitForMode(kGameMode, mode);
        report.Check(shown && atSize,
                     press + " shows the game maximized at 800x600, ending with its click",
                     "the game is " + WindowState(game) + (clicked ? "" : " without a click") +
                         ", the display " + ToString(mode));
    } else {
        const bool atSize = WaitForMode(kDesktop, mode);
        report.Check(IsIconic(game) && atSize, press + " minimizes the game at 1024x768",
                     "the game is " + WindowState(game) + ", the display " + ToString(mode));
        WaitForDelayedClick(clicks);
    }
    CheckAnswers(report, session.form, press);
}

}  // namespace

void RunBusyGame(Context& context) {
    Report& report = context.report;
    CatcherCloser closer;
    ToolProcess tool;
    StandInGame game;
    HWND form = StartToolBesideGame(context, tool, game);
    if (!form) return;
    BusySession session{report, tool, form, game};
    PressWhileBusy(session, "F9 while the game is busy");
    PressWhileBusy(session, "F9 again while the game is busy");
    PressNormally(session, "then F9");
    PressNormally(session, "then F9 again");
    NotePressedAgain(report);
}

}  // namespace palvex_driver

// ---------------------------------------------------------------------------
// A frozen game: the stand-in's window thread stops taking messages for longer
// than the scenario presses F9, as a game hung for good does, while it is in
// front with the display at its 800 x 600 (set here by the driver, as a game
// that sets its own mode does). Windows calls such a window hung once its
// thread has taken no message for 5 s (IsHungAppWindow, which Wine answers the
// same way); the driver waits for that before the first press.
//
// The tool must not wait on the game (CloseWindow and ShowWindow on another
// thread's window wait until that thread has handled them): F9 brings the
// desktop's 1024 x 768 back within 1 s, and its tick goes on (the tool
// minimizes itself, the delayed click comes); F9 again switches to 800 x 600
// and clicks at once. The game has meanwhile taken neither command; woken,
// it takes both, the minimize first, and the next presses toggle it as usual.
// A tool that waits on the hung game shows nothing of this: its tick never
// returns, though it still answers messages sent to it (a thread waiting in a
// cross-thread send handles those), so the checks look at what the tick does.
//
// The game is in front at both presses, as on Windows, which activates it when
// the tool minimizes itself; so F9 goes into the hung game's queue. Wine's
// traces (+key) show the game's thread translating both key-downs only after
// it is woken, while the tool's tick saw each of them at once: Wine's server
// sets the key's asynchronous state when it queues the key, as Windows keeps
// that state apart from every queue, so GetAsyncKeyState reads F9 down
// whichever thread's queue holds it.

namespace palvex_driver {
namespace {

// Longer than the scenario presses F9: it is woken before that.
constexpr DWORD kFrozenMs = 60000;
constexpr DWORD kHungWithinMs = 10000;  // Windows' 5 s, and room for a loaded machine
constexpr DWORD kDesktopBackWithinMs = 1000;

bool SetMode(Size size) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(size.width);
    mode.dmPelsHeight = static_cast<DWORD>(size.height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsW(&mode, 0) == DISP_CHANGE_SUCCESSFUL &&
           PollUntil([size] { return ScreenMetrics() == size; }, kActTimeoutMs);
}

// Wakes the frozen stand-in when it goes out of scope, whatever the checks found.
class Thaw {
public:
    explicit Thaw(const StandInGame& game) {
        const std::wstring name = std::wstring(palvex::standin::kWakeEventPrefix) +
                                  std::to_wstring(WindowProcessId(game.window()));
        event_ = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    }
    ~Thaw() { Now(); }
    Thaw(const Thaw&) = delete;
    Thaw& operator=(const Thaw&) = delete;
    bool opened() const { return event_ != nullptr; }
    void Now() {
        if (!event_) return;
        SetEvent(event_);
        CloseHandle(event_);
        event_ = nullptr;
    }

private:
    HANDLE event_ = nullptr;
};

}  // namespace

void RunFrozenGame(Context& context) {
    Report& report = context.report;
    CatcherCloser closer;
    ToolProcess tool;
    StandInGame game;
    HWND form = StartToolBesideGame(context, tool, game);
    if (!form) return;
    const HWND window = game.window();
    // The tool restored, so that its own minimize shows; the game in front at
    // its mode, in its slot clear of the catcher, which takes the clicks.
    if (!report.Check(RestoreWindow(form, kActTimeoutMs), "the driver restores the tool window",
                      "it stays minimized") ||
        !report.Check(SetMode(kGameMode), "the driver sets the display to 800x600",
                      "it is " + ToString(CurrentMode())) ||
        !report.Check(BringToForeground(window), "the game comes to the front",
                      "the foreground is " + DescribeWindow(GetForegroundWindow()))) {
        return;
    }

    // The game freezes. The event that wakes it is the stand-in's own, made
    // when it takes kMakeBusy.
    PostMessageW(window, kMakeBusy, kFrozenMs, 0);
    const ULONGLONG frozenAt = GetTickCount64();
    if (!report.Check(PollUntil([&] { return IsHungAppWindow(window) != 0; }, kHungWithinMs),
                      "the game's window is hung (no message taken for 5 s)",
                      "IsHungAppWindow still false " + std::to_string(kHungWithinMs / 1000) +
                          " s after kMakeBusy")) {
        return;
    }
    Thaw thaw(game);
    if (!report.Check(thaw.opened(), "the driver opens the stand-in's wake event",
                      "OpenEventW failed, error " + std::to_string(GetLastError()))) {
        return;
    }
    report.Note("the game was hung " + std::to_string(GetTickCount64() - frozenAt) +
                " ms after kMakeBusy");
    // For Wine's traces (WINEDEBUG=+timestamp,+pid,+key): whose thread is
    // whose, and the tick counts of the presses and of the wake.
    report.Note("the game: process " + Hex(WindowProcessId(window)) + ", thread " +
                Hex(WindowThreadId(window)) + "; the tool: process " + Hex(WindowProcessId(form)) +
                ", thread " + Hex(WindowThreadId(form)));

    // F9: the desktop's mode within 1 s, the tool minimized, the delayed click.
    const auto noteForeground = [&](const std::string& press) {
        const HWND front = GetForegroundWindow();
        report.Note(press + ": the foreground window is " +
                    (front == window ? std::string("the hung game")
                     : front == form ? std::string("the tool")
                                     : DescribeWindow(front)));
    };
    noteForeground("before F9");
    int clicks = catcher.clicks;
    ULONGLONG down = GetTickCount64(), desktopAt = 0;
    PressOnce({form}, kActTimeoutMs, [&] {
        if (!desktopAt && CurrentMode() == kDesktop) desktopAt = GetTickCount64();
        return false;
    });
    Size mode;
    const bool desktop = WaitForMode(kDesktop, mode);
    if (desktop && !desktopAt) desktopAt = GetTickCount64();
    report.Check(desktop && desktopAt - down <= kDesktopBackWithinMs,
                 "F9 with the game hung: the display is back at 1024x768 within 1 s",
                 desktop ? "only after " + std::to_string(desktopAt - down) + " ms"
                         : "it stays at " + ToString(mode) + " (the tick waits on the game)");
    if (desktop) {
        report.Note("F9 with the game hung (down at tick " + std::to_string(down) +
                    " ms): the display at 1024x768 " + std::to_string(desktopAt - down) +
                    " ms after F9 down");
    }
    report.Check(WaitUntilMinimized(form, kActTimeoutMs), "then the tool minimizes itself",
                 "the tool window is " + WindowState(form));
    report.Check(WaitForDelayedClick(clicks), "and the delayed click comes",
                 "no click on the driver's window within 3 s");
    report.Check(
        IsHungAppWindow(window) && WindowState(window) == "restored",
        "the hung game has taken nothing yet",
        "it is " + WindowState(window) + (IsHungAppWindow(window) ? "" : " and no longer hung"));

    // F9 again: 800 x 600 and the click at once; the show waits in the game's queue.
    // As on Windows, which activates the next window when the tool minimizes
    // itself, the hung game is in front again: F9 goes into its queue.
    const ULONGLONG frontFrom = GetTickCount64();
    const bool gameInFront = BringToForeground(window);
    report.Note("the driver's SetForegroundWindow on the hung game took " +
                std::to_string(GetTickCount64() - frontFrom) + " ms");
    if (!report.Check(gameInFront, "the hung game comes to the front again",
                      "the foreground is " + DescribeWindow(GetForegroundWindow()))) {
        return;
    }
    noteForeground("before F9 again");
    clicks = catcher.clicks;
    const int changes = catcher.displayChanges;
    down = GetTickCount64();
    ULONGLONG gameModeAt = 0;
    const auto switched = [&] {
        if (!gameModeAt && catcher.displayChanges > changes && CurrentMode() == kGameMode) {
            gameModeAt = GetTickCount64();
        }
        return gameModeAt != 0;
    };
    PressOnce({form}, kActTimeoutMs, switched);
    report.Check(PollUntil(switched, kActTimeoutMs), "F9 again: the display switches to 800x600",
                 "no switch within " + std::to_string(kActTimeoutMs / 1000) +
                     " s of F9 down; the display is at " + ToString(CurrentMode()));
    if (gameModeAt) {
        report.Note("F9 again (down at tick " + std::to_string(down) +
                    " ms): the display at 800x600 " + std::to_string(gameModeAt - down) +
                    " ms after F9 down");
    }
    report.Check(
        PollUntil([&] { return catcher.clicks > clicks; }, kActTimeoutMs),
        "and the show's click comes at once, the game still hung",
        "no click on the driver's window within " + std::to_string(kActTimeoutMs / 1000) + " s");
    report.Check(IsHungAppWindow(window) && WindowState(window) == "restored",
                 "the hung game has still taken nothing", "it is " + WindowState(window));

    // The game wakes and takes what was posted, in order: minimized, then maximized.
    const double wokeMs = palvex::standin::NowMs();
    report.Note("the game woken at tick " + std::to_string(GetTickCount64()) + " ms");
    thaw.Now();
    const bool maximized =
        PollUntil([&] { return IsZoomed(window) && !IsIconic(window) && Answers(window, 200); },
                  kActTimeoutMs);
    double minimizedMs = 0, maximizedMs = 0;
    const bool sized =
        game.SizedAt(SIZE_MINIMIZED, minimizedMs) && game.SizedAt(SIZE_MAXIMIZED, maximizedMs);
    report.Check(
        maximized && sized && minimizedMs > wokeMs && maximizedMs > minimizedMs,
        "woken, the game takes the posted minimize, then the posted show",
        "it is " + WindowState(window) +
            (sized ? ", minimized " + std::to_string(minimizedMs - wokeMs) + " ms and maximized " +
                         std::to_string(maximizedMs - wokeMs) + " ms after the wake"
                   : ", its WM_SIZE times unread"));
    report.Check(CurrentMode() == kGameMode, "the display stays at 800x600",
                 "it is " + ToString(CurrentMode()));

    BusySession session{report, tool, form, game};
    PressNormally(session, "then F9");
    PressNormally(session, "then F9 again");
    report.Check(!tool.HasExited(), "the tool still runs", "PalvexCF.exe has ended");
    NotePressedAgain(report);
}

}  // namespace palvex_driver
