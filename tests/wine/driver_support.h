// What the scenarios of the Wine test driver share: the result file, polling
// with a deadline, the tool and stand-in game processes they start, synthetic
// input and screen capture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palvex_driver {

inline constexpr wchar_t kFormClass[] = L"PalvexCF_Form1";
// The title of the game window that the tool watches for.
inline constexpr wchar_t kGameTitle[] = L"CrossFire";

// Child control ids of the tool's window.
enum ChildId : int {
    kIdText1 = 1,
    kIdC2 = 2,
    kIdCommand3 = 3,
    kIdC1 = 4,
    kIdFrame1 = 5,
    kIdText2 = 6,
};

std::string Narrow(std::wstring_view text);
std::wstring Widen(std::string_view utf8);
std::string Hex(std::uintptr_t value);

// The result file: "PASS name" or "FAIL name: detail" per check, "NOTE text"
// for what a reader of the log may want to know, then "DONE".
// Safe to call from the watchdog thread.
class Report {
public:
    explicit Report(const std::wstring& path);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    bool Check(bool ok, std::string_view name, std::string_view detail);
    void Pass(std::string_view name) { Check(true, name, {}); }
    void Fail(std::string_view name, std::string_view detail) { Check(false, name, detail); }
    void Note(std::string_view text);  // "NOTE text": shown, not a check
    void Done();
    bool opened() const { return file_ != nullptr; }
    int failures() const { return failures_; }

private:
    void Line(const std::string& line);

    FILE* file_ = nullptr;
    int failures_ = 0;
    bool done_ = false;
    CRITICAL_SECTION lock_;
};

// Calls condition every interval until it holds or timeoutMs have passed;
// returns whether it held. Keeps the driver's own windows responsive meanwhile.
bool PollUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD intervalMs = 20);

// Lets the driver's own windows handle their messages for a moment.
void PumpMessages();

// One copy of PalvexCF.exe that the driver started. Terminated when destroyed.
class ToolProcess {
public:
    ToolProcess() = default;
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Starts the exe with these arguments after its path; with suspended, the
    // first thread waits for Resume().
    bool Start(const std::wstring& exePath, std::string& error, bool suspended = false,
               const std::wstring& arguments = {});
    void Resume();
    // The visible top-level window of class PalvexCF_Form1 of this process, once it shows.
    HWND WaitForForm(DWORD timeoutMs);
    bool HasExited(DWORD* exitCode = nullptr) const;
    void Terminate();

    DWORD id() const { return info_.dwProcessId; }

private:
    PROCESS_INFORMATION info_{};
};

// One copy of the stand-in game (tests/standin_game/standin_game.exe, beside
// PalvexCF.exe in the Windows build): a window that counts the left clicks it
// receives. Terminated when destroyed.
class StandInGame {
public:
    StandInGame() = default;
    ~StandInGame();
    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    // Starts the copy beside toolExe with this window title and waits up to
    // timeoutMs for its window to show. It opens at place (screen pixels), or
    // without one at 640 x 480 at 40,40. A window that is to stand elsewhere
    // opens there: the driver never moves one from under the cursor (see
    // tests/standin_game/standin_game.cpp).
    bool Start(const std::wstring& toolExe, const std::wstring& title, DWORD timeoutMs,
               std::string& error, const RECT* place = nullptr);
    // Closes its window as the player would and waits for the process to end.
    bool Close(std::string& error);
    bool HasExited() const;
    void Terminate();

    HWND window() const { return window_; }
    // How many clicks it has received, or -1 when it does not answer.
    int Clicks() const;
    // Where the last click was released, in screen coordinates; false before any.
    bool LastClick(POINT& where) const;
    // When its window was last told that it is minimized or maximized (kind:
    // SIZE_MINIMIZED or SIZE_MAXIMIZED), in NowMs's milliseconds, to the
    // microsecond; false before any, or when it does not answer.
    bool SizedAt(WPARAM kind, double& atMs) const;

private:
    PROCESS_INFORMATION info_{};
    HWND window_ = nullptr;
};

// Every process that the driver started and has not yet ended; the watchdog
// ends them when a scenario runs out of time.
void TerminateAllTools();

// Ends the driver with "FAIL name: did not finish" and DONE if it is still
// running after timeoutMs.
void StartWatchdog(Report& report, std::string scenario, DWORD timeoutMs);

// Sets the display back to 1024 x 768 if an earlier scenario changed it.
bool ResetDisplay(std::string& error);

// Windows of the tool's process.
DWORD WindowProcessId(HWND window);
DWORD WindowThreadId(HWND window);
HWND FocusOfThread(DWORD threadId);  // 0 when the thread has no focus
std::string DescribeWindow(HWND window);
// A non-negative number from the environment (Wine hands the Unix one on), or
// the fallback when it is unset or not such a number.
double EnvNumber(const wchar_t* name, double fallback);
std::vector<HWND> VisibleTopLevelWindows(const wchar_t* className, DWORD processId);
// Waits until the window is minimized; returns whether it was within timeoutMs.
bool WaitUntilMinimized(HWND window, DWORD timeoutMs);
// Restores the window from outside, as a click on its taskbar entry does, and
// waits until it is no longer minimized.
bool RestoreWindow(HWND window, DWORD timeoutMs);

// Cross-process messages, never waiting for a hung tool.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& result);
std::wstring ControlText(HWND control);

// The text of the process's tooltip that shows now, or "" when none does.
std::string VisibleTooltipText(DWORD processId);
bool BringToForeground(HWND window);

// Synthetic input through SendInput.
enum Modifier : unsigned { kNoModifier = 0, kShift = 1, kControl = 2 };
bool PressKey(WORD virtualKey, unsigned modifiers = kNoModifier);
bool TypeLetters(std::string_view upperCaseLetters);
bool MoveMouse(POINT screenPoint);  // a real mouse move, as the user makes one
bool ClickAt(POINT screenPoint);
void ParkCursor();  // moves the mouse to the desktop's top-left corner

bool SetClipboardText(const std::wstring& text);
bool GetClipboardText(std::wstring& text);

struct Rgb {
    int r, g, b;
};
std::string ToString(Rgb colour);
bool Near(Rgb a, Rgb b, int tolerance);

// A copy of a rectangle of the screen, as the user sees it.
class ScreenCapture {
public:
    bool Take(const RECT& screenRect);
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb At(int x, int y) const;
    bool operator==(const ScreenCapture& other) const;
    bool SaveBmp(const std::wstring& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB, top-down
};

}  // namespace palvex_driver
