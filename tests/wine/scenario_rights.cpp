// Beside a game that runs as administrator while the tool does not. Wine gives
// every program the same rights, so the tests' hook inside the tool's process
// (rights_hook.cpp) makes what Windows does there: the game's token reads
// elevated (rights-elevated) or the game's process cannot be opened at all
// (rights-closed, as for a game whose anti-cheat guards it); CloseWindow,
// ShowWindow and ShowWindowAsync on the game fail with ERROR_ACCESS_DENIED,
// as User Interface Privilege Isolation refuses them; FlashWindowEx is
// counted; and the "runas" start that would bring the elevation prompt is
// recorded and made as a plain start, as if the player had consented.
//
// Checked: the flash (at the watcher's look when the token says so, at the
// press when only the refusal does); F9 before the restart changes neither the
// display nor the game and clicks nowhere; the question's text when the tool's
// window is brought back; on Yes the runas start of the tool's own exe, the
// old copy ended and exactly one copy left, the new one minimized beside the
// game; and F9 acting fully with the new copy.
#include <string>
#include <vector>

#include "tests/wine/f9_press.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

constexpr WPARAM kElevated = 1, kClosed = 2;
const wchar_t kVerbAtom[] = L"PalvexTest_RunasVerb=runas";
constexpr char kQuestion[] =
    "游戏以管理员身份运行，本工具需要同样的权限才能最小化和显示它。"
    "现在以管理员身份重新启动本工具吗？";

int Flashes(HWND form) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(form, L"PalvexTest_Flashes")));
}

void DeleteAtoms(const std::wstring& text) {
    for (ATOM atom = GlobalFindAtomW(text.c_str()); atom; atom = GlobalFindAtomW(text.c_str())) {
        GlobalDeleteAtom(atom);
    }
}

// The hook in the tool's thread, its imports redirected in the given mode.
bool DenyRights(Report& report, const Context& context, HWND form, WPARAM mode) {
    const std::wstring path = context.exePath.substr(0, context.exePath.rfind(L'\\')) +
                              L"\\tests\\wine\\palvex_rights_hook.dll";
    const HMODULE module = LoadLibraryW(path.c_str());
    const auto proc = module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                   GetProcAddress(module, "PalvexRightsHook")))
                             : nullptr;
    const HHOOK hook =
        proc ? SetWindowsHookExW(WH_GETMESSAGE, proc, module, WindowThreadId(form)) : nullptr;
    if (!report.Check(hook != nullptr, "the tests' rights hook in the tool's thread",
                      "could not hook with " + Narrow(path))) {
        return false;
    }
    PostMessageW(form, RegisterWindowMessageW(L"PalvexTest_DenyRights"), mode, 0);
    const bool denied = PollUntil(
        [&] {
            return reinterpret_cast<WPARAM>(GetPropW(form, L"PalvexTest_RightsDenied")) == mode;
        },
        5000);
    const auto unhooked = reinterpret_cast<INT_PTR>(GetPropW(form, L"PalvexTest_RightsUnhooked"));
    if (unhooked) {
        report.Note(std::to_string(unhooked) +
                    " of the token's and the flash's imports are not in this exe");
    }
    return report.Check(denied, "the hook stands for a game with higher rights",
                        "the tool's imports were not redirected");
}

// The tool's visible message box, or 0.
HWND QuestionBox(DWORD processId) {
    const std::vector<HWND> boxes = VisibleTopLevelWindows(L"#32770", processId);
    return boxes.empty() ? nullptr : boxes.front();
}

std::vector<HWND> ToolWindows() {
    std::vector<HWND> found;
    for (HWND w = FindWindowExW(nullptr, nullptr, kFormClass, nullptr); w;
         w = FindWindowExW(nullptr, w, kFormClass, nullptr)) {
        found.push_back(w);
    }
    return found;
}

// F9 beside the game out of reach: a flash, and nothing else.
void PressOutOfReach(Report& report, HWND form, StandInGame& game) {
    const int flashes = Flashes(form), clicks = catcher.clicks, changes = catcher.displayChanges,
              gameClicks = game.Clicks();
    const bool flashed = HoldF9([&] { return Flashes(form) > flashes; }, kActTimeoutMs);
    report.Check(flashed, "F9 beside the game out of reach flashes the tool's button",
                 std::to_string(Flashes(form) - flashes) + " flashes");
    ToolIdle(form);
    PollUntil([] { return false; }, 800);  // past the time a delayed click would come
    Size mode;
    report.Check(catcher.displayChanges == changes && CurrentMode() == kDesktop,
                 "F9 before the restart switches no display",
                 std::to_string(catcher.displayChanges - changes) + " display changes, now " +
                     ToString(CurrentMode()));
    report.Check(catcher.clicks == clicks && game.Clicks() == gameClicks,
                 "F9 before the restart clicks nowhere",
                 std::to_string(catcher.clicks - clicks) + " clicks on the catcher, " +
                     std::to_string(game.Clicks() - gameClicks) + " on the game");
    report.Check(!IsIconic(game.window()), "F9 before the restart leaves the game as it was",
                 "the game is " + WindowState(game.window()));
}

void RunRights(Context& context, WPARAM mode) {
    Report& report = context.report;
    DeleteAtoms(kVerbAtom);
    DeleteAtoms(L"PalvexTest_RunasFile=" + context.exePath);
    ToolProcess tool;
    StandInGame game;
    CatcherCloser closeCatcher;
    HWND form = SetUpWithGame(context, tool, false, [&] {
        HWND shown = tool.WaitForForm(5000);
        if (!shown || !DenyRights(report, context, shown, mode)) return false;
        // Past start-up: the game comes up after the watcher's first look.
        const bool looked = PollUntil(
            [&] { return GetPropW(shown, L"PalvexTest_RightsWatcherTicks") != nullptr; }, 5000);
        if (!report.Check(looked, "the watcher looks before the game comes up", "no tick")) {
            return false;
        }
        std::string error;
        const bool started = game.Start(context.exePath, kGameTitle, 20000, error);
        catcher.game = game.window();
        return report.Check(started, "the stand-in game opens", error);
    });
    if (!form) return;
    ToolIdle(form);

    if (mode == kElevated) {
        report.Check(PollUntil([&] { return Flashes(form) == 1; }, 3000),
                     "the watcher, finding the game elevated, flashes the tool's button",
                     std::to_string(Flashes(form)) + " flashes");
    } else {
        report.Check(Flashes(form) == 0, "a game process that cannot be opened proves nothing",
                     std::to_string(Flashes(form)) + " flashes before any press");
    }
    report.Check(!QuestionBox(tool.id()), "no question over the game", "a box is open");
    PressOutOfReach(report, form, game);

    // The player brings the tool back: the question.
    if (!report.Check(RestoreWindow(form, kActTimeoutMs), "the driver restores the tool window",
                      "it stays minimized")) {
        return;
    }
    HWND box = nullptr;
    PollUntil([&] { return (box = QuestionBox(tool.id())) != nullptr; }, 5000);
    if (!report.Check(box != nullptr, "the tool asks when its window comes back", "no box")) {
        return;
    }
    const std::wstring text = ControlText(GetDlgItem(box, 0xFFFF));
    report.Check(text == Widen(kQuestion), "the question's text", "\"" + Narrow(text) + "\"");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));

    // Yes: the runas start of the tool's own exe, then the old copy ends.
    const bool ended = PollUntil([&] { return tool.HasExited(); }, 10000);
    report.Check(ended, "the old copy ends after Yes", "it still runs 10 s later");
    report.Check(GlobalFindAtomW(kVerbAtom) != 0, "the restart asks for runas",
                 "no ShellExecuteExW with the verb runas was made");
    report.Check(GlobalFindAtomW((L"PalvexTest_RunasFile=" + context.exePath).c_str()) != 0,
                 "the restart starts the tool's own exe", "another file was started");
    HWND next = nullptr;
    PollUntil(
        [&] {
            const std::vector<HWND> windows = ToolWindows();
            next = windows.size() == 1 ? windows.front() : nullptr;
            return next != nullptr && WindowProcessId(next) != tool.id();
        },
        10000);
    if (!report.Check(next != nullptr, "a new copy comes up", "none")) return;
    const HANDLE newCopy =
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, WindowProcessId(next));
    report.Check(WaitUntilMinimized(next, kActTimeoutMs),
                 "the new copy minimizes itself beside the game", WindowState(next));
    PollUntil([] { return false; }, 1500);  // a copy that found the mutex taken ends by now
    report.Check(ToolWindows().size() == 1 && WaitForSingleObject(newCopy, 0) == WAIT_TIMEOUT,
                 "exactly one copy runs after the restart",
                 std::to_string(ToolWindows().size()) + " tool windows");

    // F9 acts fully with the new copy: the game minimized, the display put
    // back, the delayed click; then shown at 800 x 600 with its click.
    const int clicks = catcher.clicks;
    const bool minimized = HoldF9([&] { return IsIconic(game.window()); }, kActTimeoutMs);
    report.Check(minimized, "after the restart F9 minimizes the game",
                 "the game is " + WindowState(game.window()));
    report.Check(WaitForDelayedClick(clicks), "after the restart the delayed click comes",
                 "no click");
    const int gameClicks = game.Clicks();
    const bool switched = HoldF9([] { return false; }, kActTimeoutMs, true);
    Size mode800;
    report.Check(switched && WaitForMode(kGameMode, mode800),
                 "after the restart F9 again switches the display to 800 x 600",
                 std::string(switched ? "" : "no display change; ") + "the display is " +
                     ToString(CurrentMode()));
    report.Check(PollUntil([&] { return IsZoomed(game.window()) && !IsIconic(game.window()); },
                           kActTimeoutMs),
                 "after the restart F9 again shows the game maximized",
                 "the game is " + WindowState(game.window()));
    report.Check(PollUntil([&] { return game.Clicks() > gameClicks; }, 3000),
                 "after the restart the show clicks the game", "no click on the game");

    if (newCopy) {
        TerminateProcess(newCopy, 0);
        WaitForSingleObject(newCopy, 5000);
        CloseHandle(newCopy);
    }
    std::string error;
    ResetDisplay(error);
    DeleteAtoms(kVerbAtom);
    DeleteAtoms(L"PalvexTest_RunasFile=" + context.exePath);
}

}  // namespace

void RunRightsElevated(Context& context) {
    RunRights(context, kElevated);
}

void RunRightsClosed(Context& context) {
    RunRights(context, kClosed);
}

}  // namespace palvex_driver
