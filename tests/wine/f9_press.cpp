/*
 * Presses F9 for the scenarios and records what the press sets off. HoldF9 and CatcherProc work
 * through the shared catcher: HoldF9 arms the release, the window procedure sends the key-up
 * inside a display change and sets releasedF9, and the polling in HoldF9 then stops. CreateCatcher
 * has to come before any of this, on the thread that later polls, because the window's messages
 * are handled there. TickMarks is separate: it hooks the program's thread and reads tick times
 * from shared memory.
 */
#include "tests/wine/f9_press.h"

namespace palvex_driver {

constexpr wchar_t kCatcherClass[] = L"PalvexDriverClickCatcher";

Catcher catcher;

std::string ToString(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

Size CurrentMode() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // A failed read gives 0 x 0, which is neither allowed size, so WaitForMode goes on polling
    // instead of taking it for a match.
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return {};
    return {static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight)};
}

bool AllowedMode(Size size) {
    return size == kDesktop || size == kGameMode;
}

Size ScreenMetrics() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool WaitForMode(Size expected, Size& mode) {
    return PollUntil([&] { return (mode = CurrentMode()) == expected; }, kActTimeoutMs);
}

std::string WindowState(HWND window) {
    // This test comes first because IsIconic and IsZoomed are both false for a destroyed window,
    // which would then be called "restored".
    if (!IsWindow(window)) return "gone";
    if (IsIconic(window)) return "minimized";
    return IsZoomed(window) ? "maximized" : "restored";
}

bool NoGameYet(Report& report) {
    HWND leftover = FindWindowW(nullptr, kGameTitle);
    return report.Check(!leftover, "no game window before the scenario",
                        "already open: " + DescribeWindow(leftover));
}

bool WatcherMinimizes(Report& report, HWND form) {
    const bool minimized = WaitUntilMinimized(form, kActTimeoutMs);
    return report.Check(minimized, "the watcher minimizes the tool when the game comes up",
                        "the tool window is " + WindowState(form));
}

// ---------------------------------------------------------------------------
// The catcher

namespace {

LRESULT CALLBACK CatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // MA_NOACTIVATE refuses activation but does not discard the click, so its WM_LBUTTONUP
        // still arrives and is counted.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONUP:
            ++catcher.clicks;
            catcher.lastClickAt = GetTickCount64();
            return 0;
        case WM_DISPLAYCHANGE: {
            ++catcher.displayChanges;
            DisplayChange& change = catcher.lastChange;
            // The message packs width in the low word and height in the high word: 0x02580320 is
            // 800 x 600. The empty braces clear the readings of the previous change.
            change = {{LOWORD(lParam), HIWORD(lParam)}, GetTickCount64(), {}, {}, {}};
            if (!AllowedMode(change.size)) {
                ++catcher.otherModeChanges;
                catcher.lastOtherMode = change.size;
            }
            if (catcher.noteModes) {
                change.mode = CurrentMode();
                change.metrics = ScreenMetrics();
                change.game = catcher.game ? WindowState(catcher.game) : "none";
            }
            // Only the first change after arming releases the key. If SendF9 fails, releasedF9
            // stays false, so a later change tries again, or HoldF9 sends the key-up itself. The
            // copy is taken after the optional readings, so it includes them.
            if (catcher.releaseF9OnDisplayChange && !catcher.releasedF9) {
                catcher.releasedF9 = SendF9(false);
                catcher.releaseChange = change;
            }
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The window spans 40 pixels each way from kCursor: x 360 to 439 and y 260 to 339. Close an
// earlier catcher first, since the reset below drops its handle without destroying it.
HWND CreateCatcher(bool noteModes) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CatcherProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kCatcherClass;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    catcher = {};
    catcher.noteModes = noteModes;
    // WS_EX_NOACTIVATE and MA_NOACTIVATE: no focus for it (see HoldF9).
    catcher.window = CreateWindowExW(WS_EX_NOACTIVATE, kCatcherClass, L"palvex driver",
                                     WS_POPUP | WS_VISIBLE, kCursor.x - 40, kCursor.y - 40, 80, 80,
                                     nullptr, nullptr, windowClass.hInstance, nullptr);
    PumpMessages();
    return catcher.window;
}

void CloseCatcher() {
    if (catcher.window) DestroyWindow(catcher.window);
    catcher = {};
}

// ---------------------------------------------------------------------------
// Pressing F9

bool SendF9(bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_F9;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_F9, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &input, sizeof input) == 1;
}

bool HoldF9(const std::function<bool()>& done, DWORD timeoutMs, bool releaseOnDisplayChange,
            DWORD pollMs) {
    // Both flags are set before the key goes down, so a display change caused by this press cannot
    // meet the state of an earlier one.
    catcher.releaseF9OnDisplayChange = releaseOnDisplayChange;
    catcher.releasedF9 = false;
    SendF9(true);
    const bool held = PollUntil(
        [&] {
            // Once the catcher has released the key, done() is not asked again
            // and the key stays up. A done() that sends a message lets the
            // catcher's handler run inside it, so its flag is read again after.
            if (catcher.releasedF9 || done() || catcher.releasedF9) return true;
            // The top bit of the SHORT is set while the key is down, which makes it negative; zero
            // or more means the key is up.
            if (GetAsyncKeyState(VK_F9) >= 0) {
                ++catcher.pressedAgain;
                SendF9(true);
            }
            return false;
        },
        timeoutMs, pollMs);
    // This also runs after a timeout, so the key is not left down for the next step. Disarming
    // afterwards keeps later display changes from sending another key-up or replacing
    // releaseChange.
    if (!catcher.releasedF9) SendF9(false);
    catcher.releaseF9OnDisplayChange = false;
    return held;
}

// Read clicksBefore before pressing: a click that lands early is then still counted as new.
bool WaitForDelayedClick(int clicksBefore) {
    return PollUntil([&] { return catcher.clicks > clicksBefore; }, 3000);
}

// Clicks() gives -1 when the game does not answer, which never exceeds a real count, so a silent
// game just means more waiting. Passing -1 as clicksBefore would let a count of 0 pass.
bool WaitForShowClick(const StandInGame& game, int clicksBefore) {
    return PollUntil([&] { return game.Clicks() > clicksBefore; }, kActTimeoutMs);
}

void NotePressedAgain(Report& report) {
    report.Note("F9 pressed again after Wine released it: " + std::to_string(catcher.pressedAgain) +
                " times");
}

bool ToolIdle(HWND form) {
    DWORD_PTR result = 0;
    return SendWithTimeout(form, WM_NULL, 0, 0, result);
}

bool UncheckC1(Report& report, HWND form) {
    HWND c1 = GetDlgItem(form, kIdC1);
    RECT box{};
    if (c1) GetWindowRect(c1, &box);
    // Starts as checked so that a query without an answer cannot pass for an unchecked box.
    DWORD_PTR check = BST_CHECKED;
    // The steps run in order and stop at the first failure; the form is brought forward before the
    // click so that no other window covers the box. The click goes 6 pixels in from the left edge,
    // at mid-height.
    const bool unchecked = c1 && BringToForeground(form) &&
                           ClickAt({box.left + 6, (box.top + box.bottom) / 2}) &&
                           PollUntil(
                               [&] {
                                   SendWithTimeout(c1, BM_GETCHECK, 0, 0, check);
                                   return check == BST_UNCHECKED;
                               },
                               3000);
    return report.Check(unchecked, "a click on C1 unchecks it",
                        c1 ? "BM_GETCHECK is " + std::to_string(check) : "no C1");
}

// ---------------------------------------------------------------------------
// The Timer1 tick that saw F9 down

TickMarks::TickMarks() {
    // The mapping has a name and no file behind it, so another process can open the same memory by
    // that name. On failure log_ stays null, which Install reports.
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(TickMarkLog), kTickMarksName);
    if (mapping_) {
        log_ = static_cast<TickMarkLog*>(
            MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(TickMarkLog)));
    }
}

// The hook is removed before the library that holds its procedure is freed.
TickMarks::~TickMarks() {
    Remove();
    if (log_) UnmapViewOfFile(log_);
    if (mapping_) CloseHandle(mapping_);
    if (module_) FreeLibrary(module_);
}

void TickMarks::Remove() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

bool TickMarks::Install(Report& report, const std::wstring& exePath, HWND form) {
    Remove();
    const std::wstring path =
        exePath.substr(0, exePath.rfind(L'\\')) + L"\\tests\\wine\\palvex_tick_hook.dll";
    // The library is loaded once and kept, so a second Install only sets the hook again.
    if (!module_) module_ = LoadLibraryW(path.c_str());
    const auto proc = module_ ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(module_, "PalvexTickHook")))
                              : nullptr;
    // Emptied before the new hook is set; a wrapped value left by an earlier run would end the
    // wait below at once.
    if (log_) ZeroMemory(log_, sizeof(TickMarkLog));
    if (log_ && proc) hook_ = SetWindowsHookExW(WH_GETMESSAGE, proc, module_, WindowThreadId(form));
    const std::string name = "the tests' tick hook in the program's thread";
    if (!report.Check(
            hook_ != nullptr, name,
            !log_ ? "no shared memory for its marks (error " + std::to_string(GetLastError()) + ")"
                  : "could not hook with " + Narrow(path) + " (error " +
                        std::to_string(GetLastError()) + ")")) {
        return false;
    }
    // Its first Timer1 tick is at most 100 ms away.
    const bool ticked = PollUntil([&] { return log_->wrapped != 0; }, 3000, 5);
    return report.Check(ticked && log_->wrapped == 1,
                        "the tick hook sees the program's Timer1 and wraps its GetAsyncKeyState",
                        ticked ? "the program imports no GetAsyncKeyState from user32"
                               : "no Timer1 tick reached the hook within 3 s");
}

bool TickMarks::FirstDownTick(double keyDownMs, double& tickStartMs) const {
    if (!log_) return false;
    // The count is read before the marks, and the barrier keeps that order, so the loop only
    // visits marks already counted.
    const LONG count = log_->count;
    MemoryBarrier();
    // Counter units per millisecond: at a frequency of 10,000,000 this is 10,000, so a reading of
    // 25,000 is 2.5 ms.
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    bool found = false;
    double firstRead = 0;
    // The log is a ring, so only the newest marks remain. With 64 slots and a count of 70, the
    // loop would run from 6 to 69.
    for (LONG i = count > TickMarkLog::kTickMarkSlots ? count - TickMarkLog::kTickMarkSlots : 0;
         i < count; ++i) {
        const TickMark& mark = log_->marks[i % TickMarkLog::kTickMarkSlots];
        const double read = static_cast<double>(mark.keyRead) / perMs;
        // Keeps the earliest reading at or after the key press: for a press at 100 and readings of
        // 95, 180 and 120, it picks 120. The test uses the reading, not the tick's start, so the
        // start returned may lie before keyDownMs.
        if (read < keyDownMs || (found && read >= firstRead)) continue;
        found = true;
        firstRead = read;
        tickStartMs = static_cast<double>(mark.tickStart) / perMs;
    }
    return found;
}

}  // namespace palvex_driver
