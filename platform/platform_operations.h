// The one seam between the tool's logic and the operating system.
//
// The logic (app/, game/, display/) sees Windows only through PlatformOperations.
// platform/windows/ implements it on raw Win32; tests/fake/ implements it in
// virtual time. Nothing here includes a system header: handles are 32-bit values
// and the display-mode record is declared in display_mode_record.h.
//
// How failure shows: an operation that fails throws OperationFailed and has no
// effect. A guarded handler runs each of its steps through GuardedStep, which
// skips a step that threw and lets the next one run. An unguarded handler lets
// the exception leave it; Form1 hands it to the program-wide handler, which
// reports it and ends the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "platform/display_mode_record.h"

namespace palvex {

using WindowHandle = std::uint32_t;  // 0 means none

// 16 bits wide: True is -1 (all bits set), False is 0. Where the code compares
// with kTrue, only -1 counts as True.
using Boolean = std::int16_t;
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;

// The values that cross the seam have types of their own. Their numbers are
// Win32's (the Windows layer checks each against <windows.h>); the names in
// the comments are the Win32 macros, which this header cannot spell because
// <windows.h> defines them.
inline constexpr int kVirtualKeyF9 = 120;                // VK_F9
inline constexpr std::uint32_t kMouseLeftDown = 0x0002;  // MOUSEEVENTF_LEFTDOWN
inline constexpr std::uint32_t kMouseLeftUp = 0x0004;    // MOUSEEVENTF_LEFTUP

enum class ShowCommand : int {
    Normal = 1,     // SW_SHOWNORMAL: shown and given the focus
    Maximized = 3,  // SW_SHOWMAXIMIZED: activated and shown maximized
    Minimized = 6,  // SW_MINIMIZE: minimized, the next window activated (what CloseWindow does)
};

enum class MessageBoxButtons : unsigned {
    Ok = 0x0000,     // MB_OK
    YesNo = 0x0004,  // MB_YESNO
};

enum class MessageBoxIcon : unsigned {
    None = 0x0000,
    Error = 0x0010,  // MB_ICONERROR
};

// The button that closed a message box.
enum class Answer : int {
    Ok = 1,   // IDOK
    Yes = 6,  // IDYES
    No = 7,   // IDNO
};

enum class CheckState : int {
    Unchecked = 0,  // BST_UNCHECKED
    Checked = 1,    // BST_CHECKED
    Grayed = 2,     // BST_INDETERMINATE
};

enum class TimerId : int {
    Timer1 = 1,  // polls F9 every 100 ms and toggles the game
    Timer2 = 2,  // the click 500 ms after a minimize; stopped at start
    Timer3 = 3,  // centres the tool window every minute
    Timer4 = 4,  // every second, waits for a game window to come up
    Timer5 = 5,  // every second, waits for the game window to go
};

// Every control of Form1, in stacking order. Label7 is a two-member control array.
enum class ControlId : int {
    Text1 = 1,  // the clan tag, read-only
    C2,         // "desktop switch hotkey" beside ":F9": checked, disabled, never read
    Command3,   // "got it": minimizes the tool window
    C1,         // restore the desktop's resolution when F9 minimizes the game
    Frame1,     // the light-green panel behind the six controls that follow
    Text2,      // the voice-chat channel number, read-only
    Label7_1,   // caption of Text2
    Label7_0,   // caption of Text1
    Label2,     // the copyright line
    Label5,     // the contact line
    Label4,     // the introduction
    L9,         // the version, written at start
    Label8,     // caption of L9
    Label6,     // ":F9"
    Label1,     // the title above the panel
    Label3,     // the website link
    S1,         // the green outline, fitted to the window at start
};

enum class Bound { Left, Top, Width, Height };

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct ProgramVersion {
    std::int16_t major = 0;
    std::int16_t minor = 0;
    std::int16_t revision = 0;
};

// What failed, in words, held in the exception itself: copying it, as a throw
// does, never allocates and cannot fail. Words longer than the buffer are cut
// at its end (no failure of the tool comes near that length).
class OperationFailed : public std::exception {
public:
    explicit OperationFailed(std::string_view what) noexcept {
        const std::size_t length = std::min(what.size(), sizeof what_ - 1);
        std::copy_n(what.data(), length, what_);
        what_[length] = '\0';
    }
    [[nodiscard]] const char* what() const noexcept override { return what_; }

private:
    char what_[512];
};

// What the program-wide handler says, above the failure's own words, before it
// ends the program.
inline constexpr std::string_view kProgramName = "PalvexCF";
inline constexpr std::string_view kUnexpectedFailureText =
    "PalvexCF 遇到意外错误，即将退出。\nPalvexCF met an unexpected error and will close.";

class PlatformOperations {
public:
    PlatformOperations() = default;
    PlatformOperations(const PlatformOperations&) = delete;
    PlatformOperations& operator=(const PlatformOperations&) = delete;
    virtual ~PlatformOperations() = default;

    // user32, with Win32's own names and arguments.
    [[nodiscard]] virtual WindowHandle FindWindowA(const char* className,
                                                   const char* windowName) = 0;
    virtual std::int32_t CloseWindow(WindowHandle window) = 0;
    virtual std::int32_t ShowWindow(WindowHandle window, ShowCommand showCommand) = 0;
    // Non-zero when the window's thread has taken no message for 5 s and is not
    // waiting for one. CloseWindow and ShowWindow on another thread's window
    // wait until that thread has handled them; ShowWindowAsync posts the
    // command to it and returns at once.
    [[nodiscard]] virtual std::int32_t IsHungAppWindow(WindowHandle window) = 0;
    virtual std::int32_t ShowWindowAsync(WindowHandle window, ShowCommand showCommand) = 0;
    virtual void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                             std::uint32_t data, std::uint32_t extraInfo) = 0;
    [[nodiscard]] virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;
    [[nodiscard]] virtual std::int32_t EnumDisplaySettingsA(const char* deviceName,
                                                            std::uint32_t modeNumber,
                                                            DEVMODEA& mode) = 0;
    virtual std::int32_t ChangeDisplaySettingsA(DEVMODEA& mode, std::uint32_t flags) = 0;

    // Timers: enabling a stopped timer starts a full interval.
    [[nodiscard]] virtual bool TimerEnabled(TimerId timer) = 0;
    virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;

    // The tool window, in twips. Setting a bound fails while it is minimized or maximized.
    virtual void SetFormWindowState(WindowState state) = 0;
    virtual void FocusForm() = 0;
    [[nodiscard]] virtual float FormBound(Bound bound) = 0;
    virtual void SetFormBound(Bound bound, float twips) = 0;

    // Controls. Texts are UTF-8.
    virtual void SetShapeBound(ControlId shape, Bound bound, float twips) = 0;
    virtual void SetLabelCaption(ControlId label, std::string_view caption) = 0;
    virtual void SetTextBoxText(ControlId textBox, std::string_view text) = 0;
    [[nodiscard]] virtual CheckState CheckBoxValue(ControlId checkBox) = 0;

    // The screen, in twips.
    [[nodiscard]] virtual float ScreenWidth() = 0;
    [[nodiscard]] virtual float ScreenHeight() = 0;
    [[nodiscard]] virtual float TwipsPerPixelX() = 0;
    [[nodiscard]] virtual float TwipsPerPixelY() = 0;

    // Modal to the tool: the window's events go on being delivered while it is
    // open. Returns the button pressed.
    [[nodiscard]] virtual Answer ShowMessageBox(std::string_view prompt, std::string_view title,
                                                MessageBoxButtons buttons, MessageBoxIcon icon) = 0;

    // Starts a program that lives in the Windows folder, by its full path there,
    // with the given command line; does not wait. Fails when it cannot be started.
    virtual void StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                     ShowCommand showCommand) = 0;

    // Ends the process at once: no handler runs after it and nothing is restored.
    [[noreturn]] virtual void EndProgram() = 0;

    [[nodiscard]] virtual bool IsAnotherInstanceRunning() = 0;
    [[nodiscard]] virtual ProgramVersion GetProgramVersion() = 0;
};

// Runs one step of a guarded handler: a step whose operation fails is skipped
// without a word and the handler goes on with its next step.
template <class Step>
void GuardedStep(Step&& step) {
    try {
        step();
    } catch (const OperationFailed&) {
    }
}

}  // namespace palvex
