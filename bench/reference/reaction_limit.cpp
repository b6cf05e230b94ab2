// The reaction limit: what F9 costs at the least, with the tool's own calls
// and nothing of its own. A window of the tool's class (PalvexCF_Form1, so
// that the Wine driver finds it as it finds the tool) with C1, the check box
// "restore the desktop's resolution when minimized", checked as the tool's is
// at start, and the tool's timers:
//
//   Timer1, every 100 ms: nothing while the delayed click is pending; else
//     FindWindowA(NULL, "CrossFire") and GetAsyncKeyState(VK_F9), and on F9
//     the steps of the tool's press (press_steps.h), in its order:
//     - with the game in front: IsHungAppWindow(game), CloseWindow(game);
//       with C1 checked (BM_GETCHECK) the switch to the desktop's mode;
//       SetForegroundWindow and SetFocus of its window; ShowWindow(SW_MINIMIZE);
//       the delayed click armed (Timer2, 500 ms);
//     - with the game minimized: the switch to 800 x 600, IsHungAppWindow(game),
//       ShowWindow(game, SW_SHOWMAXIMIZED), a left click (mouse_event);
//     a hung game getting its command from ShowWindowAsync instead, as the
//     tool's does;
//   Timer2: the delayed click, then Timer2 stopped;
//   Timer4 and Timer5, every second: the watcher that minimizes the window
//     when a game window comes up, as the tool's does.
//
// A display switch is the tool's: EnumDisplaySettingsA over every mode into
// one 124-byte record until it fails, then ChangeDisplaySettingsA of that
// record with only the width and height fields set. The desktop's mode is
// the screen's size at start. What the tool does beyond this (its handlers'
// guards, its size lock on the minimize) is what PalvexCF / limit shows.
//
// With PALVEX_REACTION_LIMIT_LOG naming a file, each tick that acts on F9
// appends "minimize|show SWITCH_MS CALLS_MS" to it: how long its display
// switch took (0 when it made none) and all of its calls, so that the bench
// can say how much of a reaction is the switch, how much the poll's wait and
// how much the game's own.
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <span>

#include "bench/reference/press_steps.h"
#include "platform/display_mode_record.h"

namespace {

using palvex::bench::kMinimizePress;
using palvex::bench::kShowPress;
using palvex::bench::PressStep;

constexpr wchar_t kFormClass[] = L"PalvexCF_Form1";
constexpr int kIdC1 = 4;
constexpr UINT_PTR kTimer1 = 1, kTimer2 = 2, kTimer3 = 3, kTimer4 = 4, kTimer5 = 5;

struct State {
    HWND form = nullptr;
    HWND c1 = nullptr;
    HWND game = nullptr;
    bool gameInFront = true;
    bool c1Checked = false;  // as the last press read it
    bool clickPending = false;
    int desktopWidth = 0;
    int desktopHeight = 0;
    DEVMODEA mode{};  // the switcher's one record, kept from switch to switch
} state;

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Log(const char* what, double switchMs, double callsMs) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"PALVEX_REACTION_LIMIT_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    if (FILE* log = _wfopen(path, L"ab")) {
        std::fprintf(log, "%s %.3f %.3f\n", what, switchMs, callsMs);
        std::fclose(log);
    }
}

void SetDisplayResolution(int width, int height) {
    for (DWORD index = 0;; ++index) {
        DEVMODEA listed = state.mode;
        listed.dmSize = sizeof(palvex::DEVMODEA);
        listed.dmDriverExtra = 0;
        const BOOL found = EnumDisplaySettingsA(nullptr, index, &listed);
        if (found) state.mode = listed;
        if (index == 32767 || !found) break;
    }
    state.mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    state.mode.dmPelsWidth = static_cast<DWORD>(width);
    state.mode.dmPelsHeight = static_cast<DWORD>(height);
    DEVMODEA full = state.mode;
    full.dmDriverExtra = 0;
    ChangeDisplaySettingsA(&full, 0);
}

void Click() {
    mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// One step of a press, as the tool's press takes it (press_steps.h). A game
// whose window thread has stopped taking messages gets its show command posted.
void Take(PressStep step, bool& hung, double& switchStart, double& switchEnd) {
    switch (step) {
        case PressStep::AskIfGameHung:
            hung = IsHungAppWindow(state.game) != 0;
            break;
        case PressStep::MinimizeGame:
            if (hung) {
                ShowWindowAsync(state.game, SW_MINIMIZE);
            } else {
                CloseWindow(state.game);
            }
            break;
        case PressStep::ReadC1:
            state.c1Checked = SendMessageW(state.c1, BM_GETCHECK, 0, 0) == BST_CHECKED;
            break;
        case PressStep::SwitchIfC1ToDesktop:
            if (!state.c1Checked) break;
            switchStart = NowMs();
            SetDisplayResolution(state.desktopWidth, state.desktopHeight);
            switchEnd = NowMs();
            break;
        case PressStep::FocusTool:
            SetForegroundWindow(state.form);
            SetFocus(state.form);
            break;
        case PressStep::MinimizeTool:
            ShowWindow(state.form, SW_MINIMIZE);
            break;
        case PressStep::ArmDelayedClick:
            SetTimer(state.form, kTimer2, 500, nullptr);
            state.clickPending = true;
            break;
        case PressStep::SwitchToGameMode:
            switchStart = NowMs();
            SetDisplayResolution(800, 600);
            switchEnd = NowMs();
            break;
        case PressStep::MaximizeGame:
            if (hung) {
                ShowWindowAsync(state.game, SW_SHOWMAXIMIZED);
            } else {
                ShowWindow(state.game, SW_SHOWMAXIMIZED);
            }
            break;
        case PressStep::Click:
            Click();
            break;
    }
}

void Timer1Tick() {
    if (state.clickPending) return;
    state.game = FindWindowA(nullptr, "CrossFire");
    if (GetAsyncKeyState(VK_F9) >= 0) return;
    if (!state.game) return;
    const double start = NowMs();
    double switchStart = start, switchEnd = start;
    bool hung = false;
    const std::span<const PressStep> steps =
        state.gameInFront ? std::span<const PressStep>(kMinimizePress) : kShowPress;
    for (const PressStep step : steps) Take(step, hung, switchStart, switchEnd);
    state.gameInFront = !state.gameInFront;
    Log(state.gameInFront ? "show" : "minimize", switchEnd - switchStart, NowMs() - start);
}

void OnTimer(UINT_PTR timer) {
    switch (timer) {
        case kTimer1:
            Timer1Tick();
            break;
        case kTimer2:
            Click();
            KillTimer(state.form, kTimer2);
            state.clickPending = false;
            break;
        case kTimer4:
            state.game = FindWindowA(nullptr, "CrossFire");
            if (!state.game) break;
            ShowWindow(state.form, SW_MINIMIZE);
            SetTimer(state.form, kTimer5, 1000, nullptr);
            KillTimer(state.form, kTimer4);
            break;
        case kTimer5:
            state.game = FindWindowA(nullptr, "CrossFire");
            if (state.game) break;
            SetTimer(state.form, kTimer4, 1000, nullptr);
            KillTimer(state.form, kTimer5);
            break;
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    state.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    state.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kFormClass;
    if (!RegisterClassW(&windowClass)) return 1;
    state.form = CreateWindowExW(
        0, kFormClass, L"reaction limit", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        CW_USEDEFAULT, CW_USEDEFAULT, 420, 260, nullptr, nullptr, instance, nullptr);
    if (!state.form) return 1;
    state.c1 = CreateWindowExW(
        0, L"BUTTON", L"C1", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 180, 380, 24, state.form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdC1)), instance, nullptr);
    if (!state.c1) return 1;
    SendMessageW(state.c1, BM_SETCHECK, BST_CHECKED, 0);
    // As the tool starts them: Timer3 (its centring, a minute) does nothing here.
    for (const UINT_PTR timer : {kTimer1, kTimer3, kTimer4, kTimer5}) {
        const UINT interval = timer == kTimer1 ? 100 : timer == kTimer3 ? 60000 : 1000;
        if (!SetTimer(state.form, timer, interval, nullptr)) return 1;
    }
    ShowWindow(state.form, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
