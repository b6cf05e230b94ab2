// PlatformOperations on raw Win32. The user32 functions pass straight through;
// the window services act on the FormWindow attached once it exists.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/platform_operations.h"
#include "platform/windows/form_window.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

class Win32Platform final : public PlatformOperations {
public:
    Win32Platform() = default;

    void AttachWindow(FormWindow& window) { window_ = &window; }

    WindowHandle FindWindowA(const char* className, const char* windowName) override;
    std::int32_t CloseWindow(WindowHandle window) override;
    std::int32_t ShowWindow(WindowHandle window, ShowCommand showCommand) override;
    std::int32_t IsHungAppWindow(WindowHandle window) override;
    std::int32_t ShowWindowAsync(WindowHandle window, ShowCommand showCommand) override;
    void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                     std::uint32_t extraInfo) override;
    std::int16_t GetAsyncKeyState(int virtualKey) override;
    std::int32_t EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber,
                                      palvex::DEVMODEA& mode) override;
    std::int32_t ChangeDisplaySettingsA(palvex::DEVMODEA& mode, std::uint32_t flags) override;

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

private:
    FormWindow& Window();

    FormWindow* window_ = nullptr;
    KernelHandle instanceMutex_;  // held for the life of the process
    std::optional<bool> anotherInstance_;
};

}  // namespace palvex::win32
