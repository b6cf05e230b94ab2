// The tool window looking after itself: the size lock, the minimize button,
// the close question (on WM_CLOSE and on a logoff request, in the keyboard
// menu mode too) and, in a scenario
// of its own for it waits a whole minute, the centring on Timer3.
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

std::string RectText(const RECT& rect) {
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top) +
           " at (" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")";
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

POINT CentreOf(HWND window) {
    const RECT rect = WindowRectOf(window);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A real click, the mouse coming to the point in small steps as a hand moves it.
bool ClickByHand(POINT point) {
    for (int step = 12; step > 0; step -= 4) {
        if (!MoveMouse({point.x - step, point.y - step})) return false;
    }
    return ClickAt(point);
}

// ---------------------------------------------------------------------------
// The size lock and the minimize button

void CheckSizeLock(Report& report, HWND form) {
    const RECT start = WindowRectOf(form);
    const int width = start.right - start.left, height = start.bottom - start.top;
    struct Change {
        const char* name;
        int dWidth, dHeight;
    };
    const Change changes[] = {
        {"size lock puts back a larger size", 40, 30},
        {"size lock puts back a narrower width", -50, 0},
        {"size lock puts back a lower height", 0, -20},
    };
    for (const Change& change : changes) {
        // Synchronous: the tool's thread has handled the change when it returns.
        std::string problem;
        RECT now{};
        if (!SetWindowPos(form, nullptr, 0, 0, width + change.dWidth, height + change.dHeight,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
            problem = "SetWindowPos failed, error " + std::to_string(GetLastError());
        } else if (!PollUntil(
                       [&] {
                           now = WindowRectOf(form);
                           return EqualRect(&now, &start) != 0;
                       },
                       3000)) {
            problem = "the window is " + RectText(now) + ", was " + RectText(start);
        }
        report.Check(problem.empty(), change.name, problem);
    }
}

void CheckCommand3(Report& report, HWND form) {
    const RECT start = WindowRectOf(form);
    HWND button = GetDlgItem(form, kIdCommand3);
    if (button) ClickByHand(CentreOf(button));
    if (!report.Check(button && WaitUntilMinimized(form, 3000),
                      "Command3 (clicked) minimizes the window",
                      button ? "not minimized 3 s after a click on it" : "no Command3")) {
        return;
    }
    ShowWindow(form, SW_RESTORE);
    RECT now{};
    const bool same = PollUntil(
        [&] {
            now = WindowRectOf(form);
            return !IsIconic(form) && EqualRect(&now, &start);
        },
        3000);
    report.Check(
        same, "restored after Command3: same size and place",
        (IsIconic(form) ? "still minimized, " : "") + RectText(now) + ", was " + RectText(start));
}

// ---------------------------------------------------------------------------
// The close question

constexpr char kPrompt[] = "真的要退出吗?";
constexpr char kTitle[] = "提示";

HWND WaitForQuestionBox(DWORD processId) {
    HWND box = nullptr;
    PollUntil(
        [&] {
            const auto boxes = VisibleTopLevelWindows(L"#32770", processId);
            if (!boxes.empty()) box = boxes.front();
            return box != nullptr;
        },
        5000);
    return box;
}

struct ChildQuery {
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
    auto* query = reinterpret_cast<ChildQuery*>(parameter);
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (IsWindowVisible(child) && _wcsicmp(name, query->className) == 0) {
        query->found.push_back(child);
    }
    return TRUE;
}

std::vector<HWND> VisibleChildren(HWND parent, const wchar_t* className) {
    ChildQuery query{className, {}};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

bool IsDefaultButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// What differs from the question box: its title and text, Yes and No its only
// buttons with Yes the default, no icon, owned by the tool window and modal to it.
std::string QuestionBoxProblems(HWND box, HWND form) {
    std::string problems;
    wchar_t title[128] = {};
    GetWindowTextW(box, title, 128);
    if (Narrow(title) != kTitle) problems += " title \"" + Narrow(title) + "\";";

    std::vector<std::string> texts;
    bool icon = false;
    for (HWND label : VisibleChildren(box, L"Static")) {
        DWORD_PTR shown = 0;
        if ((GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendWithTimeout(label, STM_GETICON, 0, 0, shown) && shown) {
            icon = true;
        }
        const std::wstring text = ControlText(label);
        if (!text.empty()) texts.push_back(Narrow(text));
    }
    if (texts != std::vector<std::string>{kPrompt}) {
        problems += " texts:";
        for (const auto& text : texts) problems += " \"" + text + "\"";
        problems += ";";
    }
    if (icon) problems += " shows an icon;";

    std::vector<int> buttons;
    for (HWND button : VisibleChildren(box, L"Button")) buttons.push_back(GetDlgCtrlID(button));
    if (buttons != std::vector<int>{IDYES, IDNO} && buttons != std::vector<int>{IDNO, IDYES}) {
        problems += " button ids:";
        for (int id : buttons) problems += " " + std::to_string(id);
        problems += ";";
    }
    // Wine answers DM_GETDEFID with IDOK for any message box; the default
    // button's style is set as on Windows.
    if (!IsDefaultButton(box, IDYES) || IsDefaultButton(box, IDNO)) {
        problems += " Yes is not the one default button;";
    }
    if (GetWindow(box, GW_OWNER) != form) {
        problems += " owner " + DescribeWindow(GetWindow(box, GW_OWNER)) + ";";
    }
    if (IsWindowEnabled(form)) problems += " the tool window stays enabled;";
    return problems;
}

// Waits for the question box and checks it; returns it, or 0 when none shows.
HWND CheckQuestionBox(Report& report, HWND form, const std::string& name) {
    HWND box = WaitForQuestionBox(WindowProcessId(form));
    const std::string problems =
        box ? QuestionBoxProblems(box, form) : "no dialog of the tool's process within 5 s";
    report.Check(problems.empty(), name, problems);
    return box;
}

// Answers No with a click on its button and checks that the tool goes on as it was.
void AnswerNo(Report& report, ToolProcess& tool, HWND form, HWND box, const RECT& before,
              const std::string& name) {
    HWND no = GetDlgItem(box, IDNO);
    if (!no) {
        report.Fail(name, "the box has no No button");
        return;
    }
    ClickByHand(CentreOf(no));
    if (!PollUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 3000)) {
        report.Fail(name, "the box is still open 3 s after a click on No");
        return;
    }
    RECT now{};
    const bool unchanged = PollUntil(
        [&] {
            now = WindowRectOf(form);
            return !tool.HasExited() && IsWindowVisible(form) && IsWindowEnabled(form) &&
                   !IsIconic(form) && EqualRect(&now, &before);
        },
        3000);
    report.Check(unchanged, name,
                 std::string(tool.HasExited() ? "the tool ended" : "the tool runs") +
                     (IsWindowEnabled(form) ? "" : ", its window is disabled") +
                     (IsIconic(form) ? ", minimized" : "") + ", " + RectText(now) + ", was " +
                     RectText(before));
}

void CheckCloseAnsweredNo(Report& report, ToolProcess& tool, HWND form) {
    const RECT before = WindowRectOf(form);
    PostMessageW(form, WM_CLOSE, 0, 0);
    HWND box = CheckQuestionBox(report, form, "WM_CLOSE asks the close question");
    if (!box) return;
    wchar_t yes[64] = {}, no[64] = {};
    GetWindowTextW(GetDlgItem(box, IDYES), yes, 64);
    GetWindowTextW(GetDlgItem(box, IDNO), no, 64);
    report.Note("the question box's buttons read \"" + Narrow(yes) + "\" and \"" + Narrow(no) +
                "\"");
    AnswerNo(report, tool, form, box, before, "No (clicked) keeps the tool as it was");
}

// A press on the website link that reaches the form while the close question
// is up (one queued before the question disabled the form arrives from inside
// the question's message loop) must leave the mouse to the question: taken
// as a press on the link, it would hold the capture, and no click would reach
// No. The driver sends the press, so it is handled before the check.
void CheckLinkPressBehindQuestion(Report& report, ToolProcess& tool, HWND form) {
    const RECT before = WindowRectOf(form);
    PostMessageW(form, WM_CLOSE, 0, 0);
    HWND box = CheckQuestionBox(report, form, "WM_CLOSE asks the close question again");
    if (!box) return;
    // Label3 at 2580, 3120 twips, a little inside, in client pixels at 96 dpi.
    const LPARAM onLink = MAKELPARAM(2580 / 15 + 30, 3120 / 15 + 7);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(form, WM_LBUTTONDOWN, MK_LBUTTON, onLink, SMTO_ABORTIFHUNG, 3000, &ignored);
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    const bool read = GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &input);
    report.Check(read && input.hwndCapture != form,
                 "a press on the link behind the question leaves the mouse to it",
                 read ? "the tool window holds the capture" : "GetGUIThreadInfo failed");
    AnswerNo(report, tool, form, box, before,
             "No (clicked) after the press keeps the tool as it was");
}

// Puts the form in its keyboard menu mode, as Alt pressed and released does:
// the menu holds the capture on the form.
bool EnterMenuMode(Report& report, HWND form, const std::string& name) {
    PostMessageW(form, WM_SYSCOMMAND, SC_KEYMENU, 0);
    const DWORD thread = GetWindowThreadProcessId(form, nullptr);
    GUITHREADINFO input{};
    input.cbSize = sizeof input;
    const bool inMenu = PollUntil(
        [&] { return GetGUIThreadInfo(thread, &input) && (input.flags & GUI_INMENUMODE); }, 3000);
    return report.Check(inMenu, name, "no menu mode within 3 s");
}

// The same when the close request comes while the form is in its keyboard
// menu mode: the question must take the mouse back from the menu.
void CheckMenuModeBehindQuestion(Report& report, ToolProcess& tool, HWND form) {
    const RECT before = WindowRectOf(form);
    if (!EnterMenuMode(report, form, "SC_KEYMENU puts the tool window in menu mode")) return;
    PostMessageW(form, WM_CLOSE, 0, 0);
    HWND box = CheckQuestionBox(report, form, "WM_CLOSE in menu mode asks the close question");
    if (!box) return;
    AnswerNo(report, tool, form, box, before,
             "No (clicked) from menu mode keeps the tool as it was");
}

// A logoff: there is no session to end under Wine, so the driver sends the
// WM_QUERYENDSESSION that Windows sends each top-level window, to each of the
// tool's (hidden ones too) in turn until one refuses, from a thread of its own
// since an answer may wait for the question.
struct EndSessionQuery {
    std::vector<HWND> windows;
    DWORD_PTR answer = TRUE;  // the last window's answer
    bool answered = true;     // every window asked answered
    int asked = 0;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(parameter);
    if (WindowProcessId(window) == query->first) query->second.push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    std::pair<DWORD, std::vector<HWND>> query{processId, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&query));
    return query.second;
}

DWORD WINAPI SendEndSessionQuery(void* parameter) {
    auto* query = static_cast<EndSessionQuery*>(parameter);
    for (HWND window : query->windows) {
        ++query->asked;
        query->answered = SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                              SMTO_NORMAL, 20000, &query->answer) != 0;
        if (!query->answered || query->answer == FALSE) break;
    }
    return 0;
}

// Sends the query, checks that it waits for the question it asks, runs
// answer(box) on that question, and waits for the query to come back; false (reported) when it does
// not. The query's thread has ended on return.
bool QueryEndSession(Report& report, HWND form, const std::string& asks,
                     const std::function<void(HWND box)>& answer, EndSessionQuery& query) {
    query = {TopLevelWindowsOf(WindowProcessId(form))};
    HANDLE thread = CreateThread(nullptr, 0, SendEndSessionQuery, &query, 0, nullptr);
    if (!thread) {
        report.Fail(asks, "CreateThread failed");
        return false;
    }
    if (HWND box = CheckQuestionBox(report, form, asks)) {
        report.Check(WaitForSingleObject(thread, 0) == WAIT_TIMEOUT,
                     asks + ": the logoff waits for the answer",
                     "WM_QUERYENDSESSION had returned " + std::to_string(query.answer) +
                         " before the question showed");
        answer(box);
    }
    const bool returned =
        PollUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 25000);
    if (!returned) {
        report.Fail(asks, "WM_QUERYENDSESSION has not returned");
        TerminateThread(thread, 1);  // it points into the caller's frame
    }
    CloseHandle(thread);
    return returned;
}

void CheckLogoffRefused(Report& report, const EndSessionQuery& query, const std::string& name) {
    report.Check(query.answered && query.answer == FALSE, name,
                 query.answered
                     ? "WM_QUERYENDSESSION returned " + std::to_string(query.answer) +
                           " from each of " + std::to_string(query.asked) + " windows of the tool"
                     : "SendMessageTimeout got no answer");
}

void CheckLogoffAnsweredNo(Report& report, ToolProcess& tool, HWND form) {
    const RECT before = WindowRectOf(form);
    EndSessionQuery query;
    if (QueryEndSession(
            report, form, "a logoff request asks the close question",
            [&](HWND box) {
                AnswerNo(report, tool, form, box, before, "No to a logoff request keeps the tool");
            },
            query)) {
        CheckLogoffRefused(report, query, "a logoff request answered No is refused");
    }
}

// A logoff while the form is in its keyboard menu mode: the question comes
// once the menu has ended, the logoff waiting for it, and its answer decides.
void CheckLogoffInMenuModeAnsweredNo(Report& report, ToolProcess& tool, HWND form) {
    const RECT before = WindowRectOf(form);
    if (!EnterMenuMode(report, form, "SC_KEYMENU puts the tool window in menu mode again")) return;
    EndSessionQuery query;
    if (QueryEndSession(
            report, form, "a logoff request in menu mode asks the close question",
            [&](HWND box) {
                AnswerNo(report, tool, form, box, before,
                         "No (clicked) to a logoff in menu mode keeps the tool");
            },
            query)) {
        CheckLogoffRefused(report, query, "a logoff in menu mode answered No is refused");
    }
}

// Yes, clicked, lets the logoff go on: the tool ends as Yes ends it, and no
// window of it refuses.
void CheckLogoffInMenuModeAnsweredYes(Report& report, ToolProcess& tool, HWND form) {
    if (!EnterMenuMode(report, form, "SC_KEYMENU puts the new tool window in menu mode")) return;
    const std::string name = "Yes (clicked) to a logoff in menu mode ends the tool";
    EndSessionQuery query;
    bool clicked = false;
    if (!QueryEndSession(
            report, form, "a logoff request in menu mode asks the question of a new tool",
            [&](HWND box) {
                HWND yes = GetDlgItem(box, IDYES);
                clicked = yes && ClickByHand(CentreOf(yes));
            },
            query)) {
        return;
    }
    if (!report.Check(clicked, "the question's Yes button is clicked", "no Yes button")) return;
    const bool ended = PollUntil([&] { return tool.HasExited(); }, 5000);
    report.Check(
        ended && !(query.answered && query.answer == FALSE), name,
        std::string(ended ? "the tool ended" : "the tool still runs 5 s after the click") +
            (query.answered ? ", WM_QUERYENDSESSION returned " + std::to_string(query.answer)
                            : ", the query ended with the tool"));
}

std::string DisplayMode() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return "unknown";
    return std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) +
           ", screen " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

bool SwitchDisplay(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsW(&mode, 0) != DISP_CHANGE_SUCCESSFUL) return false;
    return PollUntil(
        [&] {
            return GetSystemMetrics(SM_CXSCREEN) == width &&
                   GetSystemMetrics(SM_CYSCREEN) == height;
        },
        10000);
}

// Yes, pressed with Enter as the default button, ends the tool at once and
// leaves the display in the mode it is in then: here 800 x 600, not the
// 1024 x 768 that the tool saw at start.
void CheckCloseAnsweredYes(Report& report, ToolProcess& tool, HWND form) {
    const std::string name = "Yes (Enter, the default button) ends the tool";
    if (!SwitchDisplay(800, 600)) {
        report.Fail(name, "could not switch the display to 800x600: " + DisplayMode());
        return;
    }
    const std::string before = DisplayMode();
    PostMessageW(form, WM_CLOSE, 0, 0);
    HWND box = WaitForQuestionBox(WindowProcessId(form));
    if (!box || !BringToForeground(box)) {
        report.Fail(name,
                    box ? "the box does not come to the foreground" : "no question box within 5 s");
        return;
    }
    PressKey(VK_RETURN);
    const bool ended = PollUntil([&] { return tool.HasExited(); }, 5000);
    if (!report.Check(ended, name,
                      IsWindow(box) ? "the box is still open 5 s after Enter"
                                    : "the tool still runs 5 s after Enter")) {
        return;
    }
    DWORD exitCode = 0;
    tool.HasExited(&exitCode);
    report.Note("the tool ended with exit code " + std::to_string(exitCode));
    // A mode put back at exit may land a moment later: watch for a while.
    std::string after = before;
    PollUntil([&] { return (after = DisplayMode()) != before; }, 1500);
    report.Check(after == before, "Yes leaves the display mode as it was",
                 "it was " + before + ", now " + after);
    std::string error;
    ResetDisplay(error);
}

}  // namespace

void RunBehaviour(Context& context) {
    WithTool(context, [&](Report& report, ToolProcess& tool, HWND form) {
        CheckSizeLock(report, form);
        CheckCommand3(report, form);
        CheckCloseAnsweredNo(report, tool, form);
        CheckLinkPressBehindQuestion(report, tool, form);
        CheckMenuModeBehindQuestion(report, tool, form);
        CheckLogoffAnsweredNo(report, tool, form);
        CheckLogoffInMenuModeAnsweredNo(report, tool, form);
        CheckCloseAnsweredYes(report, tool, form);
    });
    WithTool(context, [&](Report& report, ToolProcess& tool, HWND form) {
        CheckLogoffInMenuModeAnsweredYes(report, tool, form);
    });
}

namespace {

// The window the player works in meanwhile: a top-level window of the
// driver's own that counts the key-downs of kPlayerKey it receives.
constexpr wchar_t kPlayerWindowClass[] = L"PalvexDriverPlayerWindow";
constexpr WORD kPlayerKey = 'Q';
int playerKeys = 0;

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == kPlayerKey) ++playerKeys;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Destroyed with the object. It opens at place, never moved under the cursor.
class PlayerWindow {
public:
    explicit PlayerWindow(const RECT& place) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PlayerWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kPlayerWindowClass;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&windowClass);
        playerKeys = 0;
        window_ = CreateWindowExW(0, kPlayerWindowClass, L"palvex driver: the player's window",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        PumpMessages();
    }
    ~PlayerWindow() {
        if (window_) DestroyWindow(window_);
    }
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    HWND window() const { return window_; }

    // A key the player presses reaches this window.
    bool TakesKeys() {
        const int before = playerKeys;
        return PressKey(kPlayerKey) && PollUntil([&] { return playerKeys > before; }, 3000);
    }

private:
    HWND window_ = nullptr;
};

}  // namespace

// Timer3 ticks first one minute after the window was made: the window moved
// away from the middle comes back then, not before. The driver knows only that
// the window was made after it started the tool and before it saw the window,
// so the minute is counted from the one for "not before" and from the other
// for "by then". Meanwhile the player works in another window, which must
// keep the foreground and the keys.
void RunCentring(Context& context) {
    Report& report = context.report;
    const std::string name = "Timer3 moves the window back to the middle";
    // The cursor clear of the window where it opens and where it goes: a
    // window that opens under the cursor and moves before its thread has
    // handled the pointer's entering takes Wine's cursor along with it.
    ParkCursor();
    const ULONGLONG started = GetTickCount64();
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;
    const ULONGLONG seen = GetTickCount64();
    report.Note("the tool window showed " + std::to_string(seen - started) +
                " ms after the tool was started");
    const RECT start = WindowRectOf(form);
    const int width = start.right - start.left, height = start.bottom - start.top;
    SetWindowPos(form, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!PollUntil([&] { return WindowRectOf(form).left == 20; }, 3000)) {
        report.Fail(name, "could not move it away: it stays at " + RectText(WindowRectOf(form)));
        return;
    }

    // Twice the offset from the middle, so that the odd pixel may go either way.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    // The player works in another window meanwhile, clear of the tool's two
    // places, in the screen's bottom-right corner.
    PlayerWindow player(
        {screenWidth - 300, screenHeight - 200, screenWidth - 20, screenHeight - 40});
    if (!report.Check(player.window() && BringToForeground(player.window()) && player.TakesKeys(),
                      "the player's window in front takes the keys before the centring",
                      "foreground is " + DescribeWindow(GetForegroundWindow()))) {
        return;
    }
    RECT now{};
    const auto centred = [&] {
        now = WindowRectOf(form);
        return std::abs(2 * now.left + width - screenWidth) <= 2 &&
               std::abs(2 * now.top + height - screenHeight) <= 2;
    };
    const ULONGLONG deadline = seen + 75000, from = GetTickCount64();
    const bool back =
        PollUntil(centred, deadline > from ? static_cast<DWORD>(deadline - from) : 0, 100);
    const ULONGLONG at = GetTickCount64() - started;
    if (!report.Check(back, name,
                      "after " + std::to_string(at / 1000) + " s it is at " + RectText(now) +
                          " on a " + std::to_string(screenWidth) + "x" +
                          std::to_string(screenHeight) + " screen")) {
        return;
    }
    report.Note("back in the middle " + std::to_string(at) + " ms after the tool was started");
    report.Check(at >= 55000, "Timer3: not before its minute",
                 "back in the middle after " + std::to_string(at) + " ms");
    report.Check(now.right - now.left == width && now.bottom - now.top == height,
                 "Timer3 keeps the size", RectText(now) + ", was " + RectText(start));
    // The move takes nothing from the window in front: neither the foreground
    // nor the player's keys. Read once the tool has answered a message after
    // its tick: the window is seen in its new place before the call that
    // moved it has returned.
    DWORD_PTR ignored = 0;
    SendWithTimeout(form, WM_NULL, 0, 0, ignored);
    const HWND front = GetForegroundWindow();
    report.Check(front == player.window() && player.TakesKeys(),
                 "Timer3 leaves the foreground and the keys to the window in front",
                 "after the centring the foreground is " + DescribeWindow(front) +
                     (front == player.window() ? ", and a key did not reach it" : ""));
}

}  // namespace palvex_driver
