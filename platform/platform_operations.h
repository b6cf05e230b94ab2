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

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/display_mode_record.h"

namespace palvex {

using WindowHandle = std::uint32_t;  // 0 means none
using Boolean = std::int16_t;        // the design's 16-bit Boolean
inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;

// Win32 values that cross the seam. <windows.h> defines the same names as
// macros with the same values; these stand in wherever it is not included.
#ifndef SW_SHOWNORMAL
inline constexpr int SW_SHOWNORMAL = 1;
#endif
#ifndef SW_SHOWMAXIMIZED
inline constexpr int SW_SHOWMAXIMIZED = 3;
#endif
#ifndef MOUSEEVENTF_LEFTDOWN
inline constexpr std::uint32_t MOUSEEVENTF_LEFTDOWN = 0x0002;
#endif
#ifndef MOUSEEVENTF_LEFTUP
inline constexpr std::uint32_t MOUSEEVENTF_LEFTUP = 0x0004;
#endif
#ifndef VK_F9
inline constexpr int VK_F9 = 120;
#endif
#ifndef MB_OK
inline constexpr unsigned MB_OK = 0x0000;
#endif
#ifndef MB_YESNO
inline constexpr unsigned MB_YESNO = 0x0004;
#endif
#ifndef MB_ICONERROR
inline constexpr unsigned MB_ICONERROR = 0x0010;
#endif
#ifndef IDYES
inline constexpr int IDYES = 6;
#endif
#ifndef IDNO
inline constexpr int IDNO = 7;
#endif

enum class TimerId : int { Timer1 = 1, Timer2 = 2, Timer3 = 3, Timer4 = 4, Timer5 = 5 };

// Every control of Form1. Label7 is a two-member control array.
enum class ControlId : int {
    Text1 = 1,
    C2,
    Command3,
    C1,
    Frame1,
    Text2,
    Label7_1,
    Label7_0,
    Label2,
    Label5,
    Label4,
    L9,
    Label8,
    Label6,
    Label1,
    Label3,
    S1,
};

enum class Bound { Left, Top, Width, Height };

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

struct ProgramVersion {
    std::int16_t major = 0;
    std::int16_t minor = 0;
    std::int16_t revision = 0;
};

class OperationFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlatformOperations {
public:
    PlatformOperations() = default;
    PlatformOperations(const PlatformOperations&) = delete;
    PlatformOperations& operator=(const PlatformOperations&) = delete;
    virtual ~PlatformOperations() = default;

    // user32, with Win32's own names and arguments.
    virtual WindowHandle FindWindowA(const char* className, const char* windowName) = 0;
    virtual std::int32_t CloseWindow(WindowHandle window) = 0;
    virtual std::int32_t ShowWindow(WindowHandle window, int showCommand) = 0;
    virtual void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                             std::uint32_t data, std::uint32_t extraInfo) = 0;
    virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;
    virtual std::int32_t EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber,
                                              DEVMODEA& mode) = 0;
    virtual std::int32_t ChangeDisplaySettingsA(DEVMODEA& mode, std::uint32_t flags) = 0;

    // Timers: enabling a stopped timer starts a full interval.
    virtual bool TimerEnabled(TimerId timer) = 0;
    virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;

    // The tool window, in twips. Setting a bound fails while it is minimized or maximized.
    virtual void SetFormWindowState(WindowState state) = 0;
    virtual void FocusForm() = 0;
    virtual float FormBound(Bound bound) = 0;
    virtual void SetFormBound(Bound bound, float twips) = 0;

    // Controls. Texts are UTF-8.
    virtual void SetShapeBound(ControlId shape, Bound bound, float twips) = 0;
    virtual void SetLabelCaption(ControlId label, std::string_view caption) = 0;
    virtual void SetTextBoxText(ControlId textBox, std::string_view text) = 0;
    virtual int CheckBoxValue(ControlId checkBox) = 0;  // 0 unchecked, 1 checked, 2 grayed

    // The screen, in twips.
    virtual float ScreenWidth() = 0;
    virtual float ScreenHeight() = 0;
    virtual float TwipsPerPixelX() = 0;
    virtual float TwipsPerPixelY() = 0;

    // Modal to the tool; returns the button pressed (IDYES, IDNO, ...).
    virtual int ShowMessageBox(std::string_view prompt, std::string_view title,
                               unsigned buttons) = 0;

    // Starts a program that lives in the Windows folder, by its full path there,
    // with the given command line; does not wait. Fails when it cannot be started.
    virtual void StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                     int showCommand) = 0;

    // Ends the process at once: no handler runs after it and nothing is restored.
    [[noreturn]] virtual void EndProgram() = 0;

    virtual bool IsAnotherInstanceRunning() = 0;
    virtual ProgramVersion GetProgramVersion() = 0;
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
