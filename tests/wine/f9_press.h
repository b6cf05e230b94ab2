// Pressing F9 and watching what it does, for the scenarios that press it
// (scenario_f9.cpp, scenario_hostile.cpp, scenario_soak.cpp).
//
// The tool samples F9 on a 100 ms tick and acts on every tick that finds it
// down, so the driver holds the key down until the tick that saw it has acted
// and releases it there. For a show, that is inside the driver's own handler of
// the WM_DISPLAYCHANGE that the tool's tick sends before it shows the game: the
// tick cannot end before the key is up. A window of the driver's under the
// cursor (the catcher) takes that message, and the delayed click that ends each
// minimize's lock-out, without ever taking the focus.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/wine/driver_support.h"
#include "tests/wine/tick_marks.h"

namespace palvex_driver {

// Where the cursor stays during the presses: on the catcher, and inside the
// area that the game covers once maximized at 800 x 600.
inline constexpr POINT kCursor{400, 300};

// How long the tool may take to act on a press, and the checks that follow.
inline constexpr DWORD kActTimeoutMs = 5000;

// ---------------------------------------------------------------------------
// The display and the windows

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
inline constexpr Size kDesktop{1024, 768};
inline constexpr Size kGameMode{800, 600};

std::string ToString(Size size);

// The display mode as EnumDisplaySettingsW(ENUM_CURRENT_SETTINGS) reads it; 0 x 0
// when it fails.
Size CurrentMode();
// Whether the display may be at this size: the desktop's or the game's.
bool AllowedMode(Size size);
// The screen's size as GetSystemMetrics reads it.
Size ScreenMetrics();
// Waits up to kActTimeoutMs for the display mode to be expected; mode is the
// last one read.
bool WaitForMode(Size expected, Size& mode);

// "gone", "minimized", "maximized" or "restored".
std::string WindowState(HWND window);

// Checks that no window titled like the game is open before a scenario starts.
bool NoGameYet(Report& report);
// Checks that the tool's watcher minimizes the tool once the game is up.
bool WatcherMinimizes(Report& report, HWND form);

// Returns once the tool's thread is back in its message loop: a tick that was
// running has ended. False when it does not answer within 3 s.
bool ToolIdle(HWND form);

// Clicks C1 as the player does, on its box, and waits until it is unchecked.
bool UncheckC1(Report& report, HWND form);

// ---------------------------------------------------------------------------
// The catcher: a window of the driver's under kCursor, behind the game, that
// never takes the focus (a window that takes the X input focus makes Wine
// release keys that only SendInput has pressed). It counts the clicks that land
// on it and the WM_DISPLAYCHANGE messages that reach it (apart, those to a size
// that is not AllowedMode), and releases F9 in the middle of the tick that
// switched the display when HoldF9 asks it to.

struct DisplayChange {
    Size size;         // from the message
    ULONGLONG at = 0;  // GetTickCount64 when it reached the catcher
    // Read only when the catcher was created with noteModes, else left empty:
    Size mode;         // EnumDisplaySettingsW in the driver at that moment
    Size metrics;      // GetSystemMetrics in the driver at that moment
    std::string game;  // the state of Catcher::game at that moment, "none" without one
};

struct Catcher {
    HWND window = nullptr;
    HWND game = nullptr;  // the game window whose state a display change notes
    bool noteModes = false;
    int clicks = 0;
    ULONGLONG lastClickAt = 0;
    int displayChanges = 0;
    DisplayChange lastChange;
    int otherModeChanges = 0;  // of displayChanges, those to a size not AllowedMode
    Size lastOtherMode;
    bool releaseF9OnDisplayChange = false;
    bool releasedF9 = false;
    // The change inside whose handler the catcher released F9: the tool's switch,
    // whatever changes follow it (a full-screen game sets its own mode again when
    // it comes back, and that change may reach the catcher before HoldF9 returns).
    DisplayChange releaseChange;
    int pressedAgain = 0;  // how often HoldF9 found the key released by Wine
};
extern Catcher catcher;

// Creates the catcher afresh, its counts at 0; returns its window, or 0 (then
// GetLastError tells why). With noteModes, each display change also reads the
// display mode, the screen metrics and the game's state in the handler; without
// it the handler only counts, takes the size and the time, and releases F9.
HWND CreateCatcher(bool noteModes);
// Destroys the catcher's window and clears its counts.
void CloseCatcher();

// Closes the catcher when it goes out of scope.
struct CatcherCloser {
    CatcherCloser() = default;
    CatcherCloser(const CatcherCloser&) = delete;
    CatcherCloser& operator=(const CatcherCloser&) = delete;
    ~CatcherCloser() { CloseCatcher(); }
};

// ---------------------------------------------------------------------------
// Pressing F9

// F9 down or up through SendInput; returns whether the event was sent.
bool SendF9(bool down);

// Keeps F9 down until done() holds, the catcher has released it (only with
// releaseOnDisplayChange) or timeoutMs pass; returns whether one of the first
// two happened. When a window takes the X input focus, Wine gives it the X
// server's key state, which releases a key that only SendInput has pressed:
// whenever the key is found up before then, it is pressed again. done() is
// asked every pollMs milliseconds.
bool HoldF9(const std::function<bool()>& done, DWORD timeoutMs, bool releaseOnDisplayChange = false,
            DWORD pollMs = 5);

// Waits up to 3 s for the delayed click that follows a minimize to land on
// the catcher (more than clicksBefore clicks), which ends the lock-out: the
// next press may follow.
bool WaitForDelayedClick(int clicksBefore);

// A press is over when the tool's last action for it has landed: for a
// minimize, the delayed click (WaitForDelayedClick); for a show, the click on
// the game that follows ShowWindow. The game's state alone says less: under
// Wine the window is maximized and no longer iconic before ShowWindow has
// resized it, while the tool is still inside that call. Waits up to
// kActTimeoutMs for the game to have received more than clicksBefore clicks.
bool WaitForShowClick(const StandInGame& game, int clicksBefore);

// Notes how often HoldF9 pressed F9 again after Wine had released it.
void NotePressedAgain(Report& report);

// ---------------------------------------------------------------------------
// The Timer1 tick that saw F9 down

// The tests' tick hook (tick_hook.cpp) in the thread of a program that polls
// F9 (the tool or the reaction limit), and the ticks it marks: a reaction
// timed from the tick that first saw F9 down leaves out the wait for the
// poll. Creates the shared log; unhooks when destroyed or hooked again.
class TickMarks {
public:
    TickMarks();
    ~TickMarks();
    TickMarks(const TickMarks&) = delete;
    TickMarks& operator=(const TickMarks&) = delete;

    // Hooks the thread of form, the program's window beside exePath's folder
    // (the hook is tests\wine\palvex_tick_hook.dll there), with the log
    // emptied, and waits for the hook's first tick; reported.
    bool Install(Report& report, const std::wstring& exePath, HWND form);
    // The start of the first tick whose reading of F9 found it down at or
    // after keyDownMs (NowMs), in NowMs's milliseconds; false when none did.
    bool FirstDownTick(double keyDownMs, double& tickStartMs) const;

private:
    void Remove();

    HANDLE mapping_ = nullptr;
    TickMarkLog* log_ = nullptr;
    HMODULE module_ = nullptr;
    HHOOK hook_ = nullptr;
};

}  // namespace palvex_driver
