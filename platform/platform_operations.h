// The one seam between the tool's logic and the operating system.
//
// The logic (app/, game/, display/) sees Windows only through PlatformOperations,
// whose operations are listed once, in platform_operations.def.
// platform/windows/ implements it on raw Win32; tests/fake/ implements it in
// virtual time. Nothing here includes a system header: handles are 32-bit values
// and the display-mode record is declared in display_mode_record.h.
//
// How failure shows: an operation that fails throws OperationFailed and has no
// effect. A guarded handler runs each of its steps that can fail through
// GuardedStep, which skips a step that threw and lets the next one run; a step
// that cannot fail (an assignment of ours) stands as it is. An unguarded
// handler lets the exception leave it; Form1 hands it to the program-wide
// handler, which reports it and ends the program.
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
inline constexpr std::uint32_t kErrorAccessDenied = 5;   // ERROR_ACCESS_DENIED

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
    Error = 0x0010,    // MB_ICONERROR
    Warning = 0x0030,  // MB_ICONWARNING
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

// The rights of another process against the tool's.
enum class ProcessRights {
    Same,     // within the tool's reach (or the tool is elevated itself)
    Higher,   // elevated, while the tool is not: its windows refuse the tool's commands
    Unknown,  // its process or token could not be opened: that proves nothing
};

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

    // Each row of platform_operations.def, as a pure virtual function.
#define PALVEX_OPERATION(attributes, result, name, parameters) \
    attributes virtual result name parameters = 0;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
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
