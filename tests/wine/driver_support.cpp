/*
 * Gives the scenarios their tools: a result file, processes to start and end, window queries,
 * simulated input, the clipboard and screen captures. Almost nothing here trusts a call to have
 * worked at once; PollUntil repeats a condition while pumping messages until it holds or time runs
 * out. Started processes are listed in a locked table from StartProcess until EndProcess, so that
 * the watchdog thread or the crash handler can end those still running before the driver exits.
 * Report has a lock of its own, because the watchdog writes to it while the scenario may be doing
 * so too.
 */
#include "tests/wine/driver_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "tests/standin_game/fullscreen_protocol.h"

namespace palvex_driver {

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted and embedded nulls survive. Empty text returns early because the API
// treats a length of 0 as an error.
std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// unsigned long has 32 bits on Windows, so only the low 32 bits of the value are printed.
std::string Hex(std::uintptr_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", static_cast<unsigned long>(value));
    return buffer;
}

// ---------------------------------------------------------------------------

Report::Report(const std::wstring& path) {
    // The driver's thread and the watchdog's both report; the lock keeps their lines whole and the
    // failure count right.
    InitializeCriticalSection(&lock_);
    file_ = _wfopen(path.c_str(), L"wb");
}

Report::~Report() {
    if (file_) std::fclose(file_);
    DeleteCriticalSection(&lock_);
}

void Report::Line(const std::string& line) {
    // Callers hold lock_. Once Done has run, further lines are dropped, so DONE stays the last
    // one.
    if (!file_ || done_) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    // Flushed line by line, so that results so far are in the file if the process ends abruptly.
    std::fflush(file_);
}

bool Report::Check(bool ok, std::string_view name, std::string_view detail) {
    EnterCriticalSection(&lock_);
    if (ok) {
        Line("PASS " + std::string(name));
    } else {
        ++failures_;
        Line("FAIL " + std::string(name) + ": " + std::string(detail));
    }
    LeaveCriticalSection(&lock_);
    return ok;
}

void Report::Note(std::string_view text) {
    EnterCriticalSection(&lock_);
    Line("NOTE " + std::string(text));
    LeaveCriticalSection(&lock_);
}

void Report::Done() {
    EnterCriticalSection(&lock_);
    // Written before done_ is set, since Line would otherwise drop it.
    Line("DONE");
    done_ = true;
    LeaveCriticalSection(&lock_);
}

// ---------------------------------------------------------------------------

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PollUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD intervalMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Tested before the deadline, so the condition runs at least once even with a timeout of
        // 0, and once more after the last sleep.
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        // Keeps windows and sent messages of this thread served during the wait.
        PumpMessages();
        Sleep(intervalMs);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Taken by the driver's thread and the watchdog's. Statically initialized: a
// critical section could not be made in a lambda and copied out (Windows
// forbids copying one).
SRWLOCK toolsLock = SRWLOCK_INIT;

// Hold toolsLock while using the list. It contains process handles that it does not own; the
// PROCESS_INFORMATION they came from does.
std::vector<HANDLE>& RunningTools() {
    static std::vector<HANDLE> tools;
    return tools;
}

void Track(HANDLE process, bool add) {
    AcquireSRWLockExclusive(&toolsLock);
    auto& tools = RunningTools();
    if (add) {
        tools.push_back(process);
    } else {
        tools.erase(std::remove(tools.begin(), tools.end(), process), tools.end());
    }
    ReleaseSRWLockExclusive(&toolsLock);
}

}  // namespace

void TerminateAllTools() {
    // Held through the waits, so that EndProcess on another thread cannot untrack and close a
    // handle while it is in use here. The list is left as it is, since the callers exit the
    // process next.
    AcquireSRWLockExclusive(&toolsLock);
    for (HANDLE process : RunningTools()) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
    }
    ReleaseSRWLockExclusive(&toolsLock);
}

namespace {

// commandLine is taken by value because CreateProcessW may write into the buffer it is given.
bool StartProcess(const std::wstring& exePath, std::wstring commandLine, DWORD flags,
                  PROCESS_INFORMATION& info, std::string& error) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, nullptr, &startup, &info)) {
        error = "CreateProcessW(" + Narrow(exePath) + ") failed, error " +
                std::to_string(GetLastError());
        // With the handles cleared, a later EndProcess does nothing.
        info = {};
        return false;
    }
    Track(info.hProcess, true);
    return true;
}

bool ProcessExited(const PROCESS_INFORMATION& info, DWORD* exitCode) {
    // A process never started, or already ended by EndProcess, counts as exited; exitCode is then
    // left untouched.
    if (!info.hProcess) return true;
    if (WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(info.hProcess, exitCode);
    return true;
}

void EndProcess(PROCESS_INFORMATION& info) {
    if (!info.hProcess) return;
    // Untracked before the handles are closed, or TerminateAllTools could act on a closed handle.
    // Clearing info at the end makes a second call harmless, so Terminate may be followed by the
    // destructor.
    Track(info.hProcess, false);
    if (!ProcessExited(info, nullptr)) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    info = {};
}

}  // namespace

ToolProcess::~ToolProcess() {
    Terminate();
}

bool ToolProcess::Start(const std::wstring& exePath, std::string& error, bool suspended,
                        const std::wstring& arguments) {
    // The path is quoted so that spaces in it do not split it: C:\a b\x.exe with /s becomes "C:\a
    // b\x.exe" /s.
    const std::wstring commandLine =
        L"\"" + exePath + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    return StartProcess(exePath, commandLine, suspended ? CREATE_SUSPENDED : 0, info_, error);
}

void ToolProcess::Resume() {
    if (info_.hThread) ResumeThread(info_.hThread);
}

// Needs a started tool, since a process id of 0 would match the form of any process. An exit ends
// the wait early; null means either that or a timeout, and HasExited tells which.
HWND ToolProcess::WaitForForm(DWORD timeoutMs) {
    HWND form = nullptr;
    PollUntil(
        [&] {
            const auto windows = VisibleTopLevelWindows(kFormClass, info_.dwProcessId);
            if (!windows.empty()) form = windows.front();
            return form != nullptr || HasExited();
        },
        timeoutMs);
    return form;
}

bool ToolProcess::HasExited(DWORD* exitCode) const {
    return ProcessExited(info_, exitCode);
}

void ToolProcess::Terminate() {
    EndProcess(info_);
}

// ---------------------------------------------------------------------------

namespace {

constexpr wchar_t kStandInGameClass[] = L"PalvexStandInGame";
constexpr UINT kQueryClicks = WM_APP + 1;
constexpr UINT kQueryLastClick = WM_APP + 2;

// Takes the folder up to the last slash of either kind: C:\t\PalvexCF.exe gives
// C:\t\tests\standin_game\standin_game.exe. A bare file name gives a path relative to the current
// directory.
std::wstring StandInGamePath(const std::wstring& toolExe) {
    const size_t slash = toolExe.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : toolExe.substr(0, slash);
    return folder + L"\\tests\\standin_game\\standin_game.exe";
}

}  // namespace

StandInGame::~StandInGame() {
    Terminate();
}

bool StandInGame::Start(const std::wstring& toolExe, const std::wstring& title, DWORD timeoutMs,
                        std::string& error, const RECT* place) {
    const std::wstring path = StandInGamePath(toolExe);
    std::wstring commandLine = L"\"" + path + L"\" --title \"" + title + L"\"";
    if (place) {
        // Passed as left, top, width and height: the rectangle (10, 20, 110, 220) becomes
        // 10,20,100,200.
        commandLine += L" --rect " + std::to_wstring(place->left) + L"," +
                       std::to_wstring(place->top) + L"," +
                       std::to_wstring(place->right - place->left) + L"," +
                       std::to_wstring(place->bottom - place->top);
    }
    if (!StartProcess(path, commandLine, 0, info_, error)) return false;
    PollUntil(
        [&] {
            for (HWND candidate : VisibleTopLevelWindows(kStandInGameClass, info_.dwProcessId)) {
                wchar_t text[256] = {};
                GetWindowTextW(candidate, text, 256);
                // Compared with at most 255 characters, the most the buffer holds, so a longer
                // title is never found.
                if (title == text) window_ = candidate;
            }
            return window_ != nullptr || HasExited();
        },
        timeoutMs);
    // The process may still be running at this point; Terminate or the destructor ends it.
    if (!window_) {
        error = "no window of the stand-in game titled \"" + Narrow(title) + "\" within " +
                std::to_string(timeoutMs / 1000) + " s";
    }
    return window_ != nullptr;
}

// Lets the game shut itself down and only waits for it. The handles stay open until Terminate.
bool StandInGame::Close(std::string& error) {
    if (!PostMessageW(window_, WM_CLOSE, 0, 0)) {
        error = "PostMessage(WM_CLOSE) failed, error " + std::to_string(GetLastError());
        return false;
    }
    if (!PollUntil([&] { return HasExited(); }, 5000)) {
        error = "still running 5 s after WM_CLOSE";
        return false;
    }
    return true;
}

bool StandInGame::HasExited() const {
    return ProcessExited(info_, nullptr);
}

void StandInGame::Terminate() {
    EndProcess(info_);
    window_ = nullptr;
}

int StandInGame::Clicks() const {
    DWORD_PTR count = 0;
    // -1 keeps "no answer" apart from a count of 0.
    return SendWithTimeout(window_, kQueryClicks, 0, 0, count) ? static_cast<int>(count) : -1;
}

bool StandInGame::LastClick(POINT& where) const {
    DWORD_PTR packed = 0;
    if (!SendWithTimeout(window_, kQueryLastClick, 0, 0, packed)) return false;
    // -1 is the answer for no click. Otherwise each half is a signed 16-bit coordinate, so 0xFFFB
    // reads as -5.
    if (static_cast<LRESULT>(packed) == -1) return false;
    where = {static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
    return true;
}

bool StandInGame::SizedAt(WPARAM kind, double& atMs) const {
    DWORD_PTR stamp = 0;
    // A stamp of 0 counts as no such event.
    if (!SendWithTimeout(window_, palvex::standin::kQuerySizedAt, kind, 0, stamp) || !stamp)
        return false;
    // The stamp's low 32 bits of microseconds, placed before now.
    const double now = palvex::standin::NowMs();
    const auto nowUs = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now * 1000));
    // The unsigned difference is the stamp's age, right even when the 32-bit counter has wrapped
    // in between: 200 now and a stamp of 4294967196 give 300 us, so atMs is now - 0.3. This holds
    // for events less than 2^32 us, about 71 minutes, old.
    atMs = now - static_cast<std::uint32_t>(nowUs - static_cast<std::uint32_t>(stamp)) / 1000.0;
    return true;
}

// ---------------------------------------------------------------------------

namespace {

struct Watchdog {
    Report* report;
    std::string scenario;
    DWORD timeoutMs;
};

DWORD WINAPI WatchdogThread(void* parameter) {
    auto* dog = static_cast<Watchdog*>(parameter);
    Sleep(dog->timeoutMs);
    // The verdict is written and closed before the tools are ended, which can take up to 5 s each;
    // lines that the scenario still writes meanwhile are dropped. Exit code 3 tells a timeout from
    // a crash, which exits with 4.
    dog->report->Fail(dog->scenario,
                      "did not finish within " + std::to_string(dog->timeoutMs / 1000) + " s");
    dog->report->Done();
    TerminateAllTools();
    ExitProcess(3);
}

}  // namespace

void StartWatchdog(Report& report, std::string scenario, DWORD timeoutMs) {
    auto* dog =
        new Watchdog{&report, std::move(scenario), timeoutMs};  // lives as long as the driver
    HANDLE thread = CreateThread(nullptr, 0, WatchdogThread, dog, 0, nullptr);
    // Closing the handle does not stop the thread. Nothing cancels it: it sleeps until its time is
    // up or the process ends, so report has to live as long as the driver.
    if (thread) CloseHandle(thread);
}

bool ResetDisplay(std::string& error) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        error = "EnumDisplaySettingsW(ENUM_CURRENT_SETTINGS) failed";
        return false;
    }
    // Skipped when the mode is already right, which spares the open windows a needless display
    // change.
    if (mode.dmPelsWidth != 1024 || mode.dmPelsHeight != 768) {
        mode.dmPelsWidth = 1024;
        mode.dmPelsHeight = 768;
        // Only width and height are to change; the other members keep the values just read.
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        const LONG result = ChangeDisplaySettingsW(&mode, 0);
        if (result != DISP_CHANGE_SUCCESSFUL) {
            error = "ChangeDisplaySettingsW(1024x768) returned " + std::to_string(result);
            return false;
        }
    }
    // A successful call is not taken as proof: scenarios place windows and mouse events by these
    // metrics, so they must show the new size first.
    if (!PollUntil(
            [] {
                return GetSystemMetrics(SM_CXSCREEN) == 1024 &&
                       GetSystemMetrics(SM_CYSCREEN) == 768;
            },
            10000)) {
        error = "the screen is " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ", not 1024x768";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

DWORD WindowProcessId(HWND window) {
    // Stays 0 when the window no longer exists.
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

DWORD WindowThreadId(HWND window) {
    return GetWindowThreadProcessId(window, nullptr);
}

HWND FocusOfThread(DWORD threadId) {
    // GetFocus would answer only for the calling thread's own input queue; this call reads another
    // thread's. Null means either no focus or a failed call.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
    return info.hwndFocus;
}

double EnvNumber(const wchar_t* name, double fallback) {
    wchar_t text[64] = {};
    const DWORD length = GetEnvironmentVariableW(name, text, 64);
    // 0 stands for unset or empty, 64 or more for a value that does not fit the buffer.
    if (length == 0 || length >= 64) return fallback;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    // Text after the number is ignored, so "2.5x" gives 2.5. Text without a number, a negative one
    // or a NaN gives the fallback.
    return end != text && value >= 0 ? value : fallback;
}

std::string DescribeWindow(HWND window) {
    if (!window) return "no window";
    if (!IsWindow(window)) return Hex(reinterpret_cast<std::uintptr_t>(window)) + " (gone)";
    wchar_t className[128] = {};
    GetClassNameW(window, className, 128);
    std::string text =
        Hex(reinterpret_cast<std::uintptr_t>(window)) + " class " + Narrow(className);
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
        text += " id " + std::to_string(GetDlgCtrlID(window));
    } else {
        wchar_t title[256] = {};
        // For another process's window this reads the stored caption without sending a message, so
        // a hung tool cannot block the description.
        GetWindowTextW(window, title, 256);
        text += " \"" + Narrow(title) + "\" pid " + std::to_string(WindowProcessId(window));
    }
    return text;
}

namespace {

// A null className or a processId of 0 matches everything.
struct WindowQuery {
    const wchar_t* className;
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    if (!IsWindowVisible(window)) return TRUE;
    if (query->processId && WindowProcessId(window) != query->processId) return TRUE;
    if (query->className) {
        wchar_t className[128] = {};
        GetClassNameW(window, className, 128);
        if (wcscmp(className, query->className) != 0) return TRUE;
    }
    query->found.push_back(window);
    // FALSE would end the enumeration, so windows that do not match return TRUE as well.
    return TRUE;
}

}  // namespace

std::vector<HWND> VisibleTopLevelWindows(const wchar_t* className, DWORD processId) {
    WindowQuery query{className, processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

bool WaitUntilMinimized(HWND window, DWORD timeoutMs) {
    return PollUntil([window] { return IsIconic(window) != 0; }, timeoutMs);
}

bool RestoreWindow(HWND window, DWORD timeoutMs) {
    // ShowWindow returns the earlier visibility, not success, so the result is judged by polling.
    ShowWindow(window, SW_RESTORE);
    return PollUntil([window] { return !IsIconic(window); }, timeoutMs);
}

bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result) {
    result = 0;
    // Gives up after 3 s, or sooner when the window's thread is hung. A result of 0 can be a
    // genuine answer, so test the return value first.
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result) !=
           0;
}

std::wstring ControlText(HWND control) {
    DWORD_PTR length = 0;
    if (!SendWithTimeout(control, WM_GETTEXTLENGTH, 0, 0, length)) return L"<no answer>";
    // WM_GETTEXT counts the terminator in the buffer size but not in its answer: "Start" needs 6
    // characters and returns 5, to which the text is then cut. GetWindowTextW would not do here,
    // as it cannot read a control's text in another process.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendWithTimeout(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                         copied)) {
        return L"<no answer>";
    }
    text.resize(copied);
    return text;
}

std::string VisibleTooltipText(DWORD processId) {
    for (HWND tip : VisibleTopLevelWindows(L"tooltips_class32", processId)) {
        const std::wstring text = ControlText(tip);
        // A tooltip window can be visible with no text; the next one is tried then.
        if (!text.empty()) return Narrow(text);
    }
    return {};
}

bool BringToForeground(HWND window) {
    return PollUntil(
        [window] {
            if (GetForegroundWindow() == window) return true;
            // Windows may refuse the request, so it is repeated every 100 ms until the foreground
            // window really is this one.
            SetForegroundWindow(window);
            return false;
        },
        5000, 100);
}

// ---------------------------------------------------------------------------

namespace {

// These keys share their scan codes with the numeric keypad; the extended flag is what tells them
// apart.
bool IsExtendedKey(WORD key) {
    switch (key) {
        case VK_HOME:
        case VK_END:
        case VK_DELETE:
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        default:
            return false;
    }
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

bool Send(std::vector<INPUT>& inputs) {
    // One call for the whole batch, so that no other input gets in between its events. False when
    // only some of them were inserted.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

}  // namespace

// Modifiers are released in reverse order around the key: Ctrl down, Shift down, key down, key up,
// Shift up, Ctrl up.
bool PressKey(WORD virtualKey, unsigned modifiers) {
    std::vector<INPUT> inputs;
    if (modifiers & kControl) inputs.push_back(KeyInput(VK_CONTROL, false));
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(virtualKey, false));
    inputs.push_back(KeyInput(virtualKey, true));
    if (modifiers & kShift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (modifiers & kControl) inputs.push_back(KeyInput(VK_CONTROL, true));
    return Send(inputs);
}

// Works because the virtual key of a letter is its upper-case character code. A lower-case 'a' is
// 0x61, which is VK_NUMPAD1.
bool TypeLetters(std::string_view upperCaseLetters) {
    std::vector<INPUT> inputs;
    for (char letter : upperCaseLetters) {
        inputs.push_back(KeyInput(static_cast<WORD>(letter), false));
        inputs.push_back(KeyInput(static_cast<WORD>(letter), true));
    }
    return Send(inputs);
}

namespace {

// A mouse event at an absolute desktop position, so that it lands there even
// if a late pointer event from the X server has moved the cursor meanwhile.
INPUT MouseInput(POINT screenPoint, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute positions run from 0 to 65535 across the screen; adding half the divisor rounds to
    // the nearest step. At a width of 1024, x = 512 gives (33553920 + 511) / 1023 = 32800.
    input.mi.dx = (screenPoint.x * 65535 + (width - 1) / 2) / (width - 1);
    input.mi.dy = (screenPoint.y * 65535 + (height - 1) / 2) / (height - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

bool CursorNear(POINT screenPoint) {
    POINT now{};
    GetCursorPos(&now);
    // One pixel of tolerance absorbs the rounding to absolute units and back.
    return std::abs(now.x - screenPoint.x) <= 1 && std::abs(now.y - screenPoint.y) <= 1;
}

}  // namespace

bool MoveMouse(POINT screenPoint) {
    std::vector<INPUT> inputs{MouseInput(screenPoint, 0)};
    if (!Send(inputs)) return false;
    // Settled: there on two samples in a row.
    int samplesThere = 0;
    return PollUntil(
        [&] {
            // A miss starts the count again, so a cursor that only passes through does not count
            // as settled.
            samplesThere = CursorNear(screenPoint) ? samplesThere + 1 : 0;
            return samplesThere >= 2;
        },
        3000, 30);
}

bool ClickAt(POINT screenPoint) {
    if (!MoveMouse(screenPoint)) return false;
    std::vector<INPUT> inputs{MouseInput(screenPoint, MOUSEEVENTF_LEFTDOWN),
                              MouseInput(screenPoint, MOUSEEVENTF_LEFTUP)};
    // True means that the click was queued, not that the window under it has handled it.
    return Send(inputs);
}

void ParkCursor() {
    SetCursorPos(0, 0);
    PollUntil(
        [] {
            POINT now{};
            GetCursorPos(&now);
            return now.x == 0 && now.y == 0;
        },
        2000);
}

namespace {

// Only one program can have the clipboard open at a time, so a refusal is retried for 3 s. After
// true, the caller must close it.
bool OpenClipboardSoon() {
    return PollUntil([] { return OpenClipboard(nullptr) != 0; }, 3000);
}

}  // namespace

bool SetClipboardText(const std::wstring& text) {
    if (!OpenClipboardSoon()) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            // Once SetClipboardData succeeds the system owns the memory; it is freed here only
            // when that call failed.
            if (!ok) GlobalFree(memory);
        }
    }
    CloseClipboard();
    return ok;
}

bool GetClipboardText(std::wstring& text) {
    text.clear();
    if (!OpenClipboardSoon()) return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Copied while the clipboard is open, because the handle belongs to the clipboard and
            // must be neither kept nor freed.
            text = chars;
            GlobalUnlock(data);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}

// ---------------------------------------------------------------------------

std::string ToString(Rgb colour) {
    return "(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + ")";
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool ScreenCapture::Take(const RECT& screenRect) {
    const int width = screenRect.right - screenRect.left;
    const int height = screenRect.bottom - screenRect.top;
    // An empty rectangle or a failed copy leaves the previous capture as it was.
    if (width <= 0 || height <= 0) return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, screenRect.left, screenRect.top,
                    SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch its drawing; the flush makes sure that the copy has reached the bitmap
        // before its bits are read directly.
        GdiFlush();
        if (ok) {
            const auto* source = static_cast<const std::uint32_t*>(bits);
            // Rows of 32-bit pixels have no padding, so the whole image is one run of width *
            // height values.
            pixels_.assign(source, source + static_cast<size_t>(width) * height);
            // The top byte carries no colour; clearing it lets captures be compared by their
            // pixels alone.
            for (auto& pixel : pixels_) pixel &= 0x00FFFFFFu;
            width_ = width;
            height_ = height;
        }
        // The bitmap has to leave the DC first, since one that is still selected cannot be
        // deleted.
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

Rgb ScreenCapture::At(int x, int y) const {
    // -1 is no channel value, so a point outside the capture never equals a real colour exactly.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    // Pixels are 0x00RRGGBB: 0x00FF8000 gives (255,128,0).
    const std::uint32_t pixel = pixels_[static_cast<size_t>(y) * width_ + x];
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

bool ScreenCapture::operator==(const ScreenCapture& other) const {
    // Only size and pixels count, not where on the screen they were taken.
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

bool ScreenCapture::SaveBmp(const std::wstring& path) const {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width_;
    // Negative for top-down rows, the order in which pixels_ holds them.
    header.biHeight = -height_;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const DWORD pixelBytes = static_cast<DWORD>(pixels_.size() * sizeof(std::uint32_t));
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + pixelBytes;
    bool ok = std::fwrite(&fileHeader, sizeof fileHeader, 1, file) == 1 &&
              std::fwrite(&header, sizeof header, 1, file) == 1 &&
              std::fwrite(pixels_.data(), 1, pixelBytes, file) == pixelBytes;
    // fclose stands first so that the file is closed even after a failed write, and its own result
    // counts because it writes out the buffered rest.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace palvex_driver
