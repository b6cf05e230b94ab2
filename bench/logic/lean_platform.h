// A platform for measuring the logic: fixed answers set beforehand and one
// counter per operation, nothing else, so that what a tick costs is the logic's
// own. No call allocates, logs, throws or looks at the clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex::bench {

// How often each operation was called: those that the ticks use by name, the
// rest together.
struct CallCounts {
    std::uint64_t FindWindowA = 0;
    std::uint64_t CloseWindow = 0;
    std::uint64_t ShowWindow = 0;
    std::uint64_t IsHungAppWindow = 0;
    std::uint64_t ShowWindowAsync = 0;
    std::uint64_t mouse_event = 0;
    std::uint64_t GetAsyncKeyState = 0;
    std::uint64_t EnumDisplaySettingsA = 0;
    std::uint64_t ChangeDisplaySettingsA = 0;
    std::uint64_t TimerEnabled = 0;
    std::uint64_t SetTimerEnabled = 0;
    std::uint64_t SetFormWindowState = 0;
    std::uint64_t FocusForm = 0;
    std::uint64_t CheckBoxValue = 0;
    std::uint64_t other = 0;

    std::uint64_t Total() const;
    bool operator==(const CallCounts&) const = default;
};

// The answers, the same on every call whatever the arguments.
struct LeanAnswers {
    WindowHandle window = 0;    // FindWindowA, for any title; 0: no such window
    bool keyDown = false;       // GetAsyncKeyState, for any key
    bool hung = false;          // IsHungAppWindow, for any window
    bool timerEnabled = false;  // TimerEnabled, for any timer
    CheckState checkBoxValue = CheckState::Unchecked;  // CheckBoxValue, for any check box
    // EnumDisplaySettingsA's list: modeCount modes, the last of them lastMode and
    // the others modeCycle's in turn, so that a long list stays in the cache and
    // its length alone shows in the cost.
    std::uint32_t modeCount = 0;
    std::array<DEVMODEA, 8> modeCycle{};
    DEVMODEA lastMode{};
};

// Every override is defined out of line in lean_platform.cpp, so that each is
// a function of its own that callgrind can tell apart from the logic.
class LeanPlatform final : public PlatformOperations {
public:
    LeanAnswers answers;
    CallCounts calls;

    WindowHandle FindWindowA(const char* className, const char* windowName) override;
    std::int32_t CloseWindow(WindowHandle window) override;
    std::int32_t ShowWindow(WindowHandle window, ShowCommand showCommand) override;
    std::int32_t IsHungAppWindow(WindowHandle window) override;
    std::int32_t ShowWindowAsync(WindowHandle window, ShowCommand showCommand) override;
    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uint32_t extraInfo) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    std::int32_t EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber,
                                      DEVMODEA& mode) override;
    std::int32_t ChangeDisplaySettingsA(DEVMODEA& mode, std::uint32_t flags) override;
    bool TimerEnabled(TimerId timer) override;
    void SetTimerEnabled(TimerId timer, bool enabled) override;
    void SetFormWindowState(WindowState state) override;
    void FocusForm() override;
    float FormBound(Bound bound) override;
    void SetFormBound(Bound bound, float twips) override;
    void SetShapeBound(ControlId shape, Bound bound, float twips) override;
    void SetLabelCaption(ControlId label, std::string_view caption) override;
    void SetTextBoxText(ControlId textBox, std::string_view text) override;
    CheckState CheckBoxValue(ControlId checkBox) override;
    float ScreenWidth() override;
    float ScreenHeight() override;
    float TwipsPerPixelX() override;
    float TwipsPerPixelY() override;
    Answer ShowMessageBox(std::string_view prompt, std::string_view title,
                          MessageBoxButtons buttons, MessageBoxIcon icon) override;
    void StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                             ShowCommand showCommand) override;
    [[noreturn]] void EndProgram() override;
    bool IsAnotherInstanceRunning() override;
    ProgramVersion GetProgramVersion() override;
};

}  // namespace palvex::bench
