// A stateful fake of the platform, in virtual time, for the logic's tests.
//
// It models what the tool can observe and change: a clock that fires timer
// ticks and scheduled actions in time order, the top-level windows by title,
// key states, the display's mode list and current size, the tool window's state
// and outer geometry (refusing size and position changes while minimized or
// maximized), the controls, queued answers for message boxes, the programs
// started, and an ordered log of every call. Any operation can be made to fail
// on its next call or always.
//
// Events reach the form as the window framework delivers them, one at a time;
// a resize that the form causes itself is raised inside the call that caused it.
// A message box is modal, as under Windows: while it is open the clock goes on
// inside the call, delivering timer ticks, scheduled actions and the events
// they raise, in time order, until the box is answered; the form's controls
// take no clicks meanwhile. EndProgram ends the program for good: nothing is
// delivered after it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dpi.h"
#include "platform/form_events.h"
#include "platform/platform_operations.h"

namespace palvex::fake {

// One value for each operation of the seam, named as it is.
enum class Op {
#define PALVEX_OPERATION(attributes, result, name, parameters) name,
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
};
const char* NameOf(Op op);

// Thrown by the fake's EndProgram to unwind the handler that called it. Not an
// std::exception, so that no handler of the tool can catch it.
struct ProgramEnded {};

struct GameWindow {
    std::string title;
    WindowState state = WindowState::Normal;
    int clicksReceived = 0;  // clicks sent while it was the active window
    // Its thread has stopped taking messages, for longer than the 5 s after
    // which Windows calls it hung. Show commands posted meanwhile wait in its
    // queue; a synchronous one would hold the caller until it wakes, which the
    // fake counts in callsWaitingOnIt and then also queues.
    bool hung = false;
    std::vector<ShowCommand> queuedShowCommands;
    int callsWaitingOnIt = 0;
    // Its process runs as administrator: unless the tool does too, the window
    // refuses the tool's show commands with ERROR_ACCESS_DENIED, as User
    // Interface Privilege Isolation does, and takes none of them.
    bool elevated = false;
    // Its process or token cannot be opened by the tool (a guarded process).
    bool tokenUnreadable = false;
};

struct Rect {
    float left = 0, top = 0, width = 0, height = 0;
    float& operator[](Bound b);
    float operator[](Bound b) const;
};

struct MessageBoxShown {
    std::string prompt;
    std::string title;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    std::int64_t shownAt = 0;      // virtual ms
    std::int64_t answeredAt = -1;  // -1 while it is open, or when the program ended in it
    Answer answer = Answer::Ok;
};

struct ProgramStarted {
    std::string programFile;
    std::string commandLine;
    ShowCommand showCommand{};
};

struct PixelSize {
    float width = 0, height = 0;
};

// The tool window's normal bounds after a DPI change from the old twips per
// pixel to the new: its place keeps its pixels, its client area its twips and
// its frame (framePx) its pixels, as under Wine, where the frame is not scaled.
Rect NormalBoundsAtNewDpi(const Rect& bounds, PixelSize framePx, float oldTwipsPerPixelX,
                          float oldTwipsPerPixelY, float newTwipsPerPixel);

// A mode the display lists: the given size at 32 bits per pixel.
DEVMODEA DisplayModeOf(std::int32_t width, std::int32_t height);

struct EnumCall {
    std::uint32_t modeNumber = 0;
    DEVMODEA recordIn{};  // the record as the caller handed it over
};

class FakePlatform final : public PlatformOperations {
public:
    FakePlatform();

    // The form that receives events. Load() delivers the load event.
    void Attach(FormEvents& form) { form_ = &form; }
    void Load();

    // Virtual time. Advance delivers everything due up to and including now + ms.
    // An action scheduled At a time runs before a timer tick due at the same time.
    std::int64_t Now() const { return now_; }
    void Advance(std::int64_t ms);
    void At(std::int64_t timeMs, std::function<void()> action);

    // Top-level windows other than the tool's.
    WindowHandle AddWindow(std::string title);
    void RemoveWindow(WindowHandle window);
    GameWindow& Window(WindowHandle window);
    void ActivateWindow(WindowHandle window);  // the player switches to it
    // Its thread stops taking messages; waking, it takes the queued show
    // commands in order.
    void HangWindow(WindowHandle window);
    void WakeWindow(WindowHandle window);
    // Synchronous calls that would have waited on a hung window, over all windows.
    int callsWaitingOnHungWindows = 0;
    WindowHandle activeWindow = 0;

    // Keyboard: the raw 16-bit state GetAsyncKeyState returns.
    std::array<std::int16_t, 256> keyStates{};
    void SetKeyDown(int virtualKey, bool down);

    // Display.
    std::vector<DEVMODEA> displayModes;
    std::int32_t displayWidth = 1024;
    std::int32_t displayHeight = 768;
    bool refuseDisplayChanges = false;
    // The DPI that Windows gives the screen at a display size (on a laptop at
    // 150 %, 144 at the desktop's size and 96 at 800 x 600, which allows only
    // 100 %): a change to a listed size changes the DPI inside the call.
    struct DpiAtSize {
        std::int32_t width = 0, height = 0;
        int dpi = 96;
    };
    std::vector<DpiAtSize> dpiAtDisplaySize;
    std::vector<EnumCall> enumCalls;
    std::vector<DEVMODEA> displayChanges;  // records handed to ChangeDisplaySettingsA

    // Timers.
    struct Timer {
        int intervalMs = 0;
        bool enabled = false;
        std::int64_t nextDue = 0;
    };
    std::map<TimerId, Timer> timers;

    // The tool window. formBounds are its bounds in the normal state, kept
    // while it is minimized; FormBound then answers the icon's, iconicPx.
    WindowState formState = WindowState::Normal;
    Rect formBounds{3000, 2000, 6015, 3975};
    PixelSize framePx{16, 39};  // outer less client: 6015 x 3975 holds 5775 x 3390 at 15
    Rect iconicPx{-32000, -32000, 160, 28};
    bool formFocused = false;
    int resizeEventsRaised = 0;
    void RestoreFormFromOutside();                         // the player restores the window
    void ResizeFormFromOutside(Bound bound, float twips);  // the player drags the border
    void Click(ControlId control);                         // dropped while a message box is open
    // True when the form let itself be closed. A logoff or shutdown query is the
    // same event: the Windows layer hands it to the form as a close request.
    bool RequestClose();

    // Controls.
    std::map<ControlId, std::string> captions;
    std::map<ControlId, std::string> texts;
    std::map<ControlId, CheckState> checkBoxValues;
    std::map<ControlId, Rect> shapeBounds;

    // Screen.
    float screenWidth = 15360;
    float screenHeight = 11520;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    // The effective DPI changes under the tool window, in whatever state it
    // is (the player changes the scaling, or the window goes to a monitor of
    // another): the screen's twips and the window's normal bounds follow
    // (NormalBoundsAtNewDpi), then the form hears of it. Nothing happens when
    // the DPI is already that.
    void ChangeDpi(int dpi);
    int dpiChangesRaised = 0;

    // Message boxes: each box takes the front of both queues when it opens. It
    // is answered from messageBoxAnswers (with none left, Ok for an Ok box and
    // No for the rest) after staying open for messageBoxOpenMs virtual ms (with
    // none left, at once). Events due before the answer are delivered while it
    // is open; those due at the moment of the answer come after it.
    std::deque<Answer> messageBoxAnswers;
    std::deque<std::int64_t> messageBoxOpenMs;
    std::vector<MessageBoxShown> messageBoxes;
    int OpenMessageBoxes() const { return openMessageBoxes_; }

    std::vector<ProgramStarted> programsStarted;
    // The tool's own process runs as administrator.
    bool toolElevated = false;
    int flashes = 0;  // FlashForm calls
    // RestartElevated: the player declines the elevation prompt, or accepts
    // it (the new copy starts, counted in restarts).
    bool declineElevation = false;
    int restarts = 0;
    std::uint32_t lastError = 0;  // what GetLastError answers
    int mouseClicks = 0;
    bool anotherInstanceRunning = false;
    ProgramVersion version{1, 0, 2};
    bool ended = false;

    // Failures: the operation throws OperationFailed and has no effect.
    void FailNext(Op op) { FailOnCall(op, 1); }
    void FailOnCall(Op op, int nth) { failOnCall_[op] = nth; }  // nth from now, 1 = next
    void FailAlways(Op op) { failAlways_.insert(op); }
    // The next call to `op` throws `failure` instead of OperationFailed, as a
    // failure of the library or the heap inside an operation throws.
    void FailNextWith(Op op, std::exception_ptr failure) { failNextWith_[op] = std::move(failure); }
    // The nth call from now that is logged as `call` (a Logged line) fails, so
    // that a test names the step that fails, not its place among the calls.
    void FailCall(std::string call, int nth = 1) { failOnLine_[std::move(call)] = nth; }

    // Every call in order, as Logged writes it; a failed one as Logged::Failed.
    std::vector<std::string> log;
    std::vector<std::string> CallsTo(Op op) const;
    int CountOf(Op op) const { return static_cast<int>(CallsTo(op).size()); }

    // PlatformOperations.
#define PALVEX_OPERATION(attributes, result, name, parameters) \
    attributes result name parameters override;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION

private:
    // Logs the call (its Logged line), then throws if `op` is set to fail.
    void Enter(Op op, std::string call);
    // Delivers everything due up to and including `until`, in time order.
    void RunClock(std::int64_t until);
    // Delivers one event to the form; the outermost delivery absorbs the end.
    void Deliver(const std::function<void()>& event);
    void RaiseResize();
    // A show command as the window's thread carries it out.
    void TakeShowCommand(WindowHandle window, GameWindow& game, ShowCommand command);
    // A window of a process with higher rights than the tool's: the call is
    // refused with access denied.
    bool RefusesTheTool(const GameWindow& game);

    FormEvents* form_ = nullptr;
    std::int64_t now_ = 0;
    struct Scheduled {
        std::int64_t time;
        std::uint64_t order;
        std::function<void()> action;
    };
    std::vector<Scheduled> scheduled_;
    std::uint64_t scheduledCount_ = 0;
    std::map<WindowHandle, GameWindow> windows_;
    WindowHandle nextHandle_ = 0x10010;
    std::map<Op, int> failOnCall_;
    std::map<std::string, int> failOnLine_;
    std::set<Op> failAlways_;
    std::map<Op, std::exception_ptr> failNextWith_;
    int deliveryDepth_ = 0;
    int openMessageBoxes_ = 0;
};

// For messages and logs: "Width", "Timer2", "C1", ...
const char* NameOf(Bound bound);
const char* NameOf(TimerId timer);
const char* NameOf(ControlId control);
const char* NameOf(WindowState state);

// How the log writes each call, as "Name(arguments)": the fake logs every call
// through these, and the tests and the model write the calls they expect with
// them. Texts stand in double quotes and a null pointer as null; timers,
// controls, bounds and window states by NameOf; every other value by its
// number. A display-mode change is written by the size it asks for alone.
namespace Logged {
std::string FindWindowA(const char* className, const char* windowName);
std::string CloseWindow(WindowHandle window);
std::string ShowWindow(WindowHandle window, ShowCommand showCommand);
std::string IsHungAppWindow(WindowHandle window);
std::string ShowWindowAsync(WindowHandle window, ShowCommand showCommand);
std::string mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                        std::uint32_t extraInfo);
std::string GetAsyncKeyState(int virtualKey);
std::string EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber);
std::string ChangeDisplaySettingsA(std::uint32_t width, std::uint32_t height, std::uint32_t flags);
std::string TimerEnabled(TimerId timer);
std::string SetTimerEnabled(TimerId timer, bool enabled);
std::string SetFormWindowState(WindowState state);
std::string FocusForm();
std::string FormWindowState();
std::string FlashForm();
std::string GetLastError();
std::string RightsOfWindowProcess(WindowHandle window);
std::string RestartElevated();
std::string FormBound(Bound bound);
std::string SetFormBound(Bound bound, float twips);
std::string SetShapeBound(ControlId shape, Bound bound, float twips);
std::string SetLabelCaption(ControlId label, std::string_view caption);
std::string SetTextBoxText(ControlId textBox, std::string_view text);
std::string CheckBoxValue(ControlId checkBox);
std::string ScreenWidth();
std::string ScreenHeight();
std::string TwipsPerPixelX();
std::string TwipsPerPixelY();
std::string ShowMessageBox(std::string_view prompt, std::string_view title,
                           MessageBoxButtons buttons, MessageBoxIcon icon);
std::string StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                ShowCommand showCommand);
std::string EndProgram();
std::string IsAnotherInstanceRunning();
std::string GetProgramVersion();

// A call that failed: its line, then " -> failed".
std::string Failed(std::string call);
bool IsFailed(std::string_view line);
// Whether the line logs a call to `op`, failed or not.
bool IsCallTo(std::string_view line, Op op);
}  // namespace Logged

}  // namespace palvex::fake
