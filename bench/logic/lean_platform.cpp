#include "bench/logic/lean_platform.h"

#include <cstdlib>

namespace palvex::bench {
namespace {

constexpr float kTwipsPerPixel = 15.0f;
constexpr float kScreenWidthPx = 1024.0f;
constexpr float kScreenHeightPx = 768.0f;

}  // namespace

std::uint64_t CallCounts::Total() const {
    return FindWindowA + CloseWindow + ShowWindow + IsHungAppWindow + ShowWindowAsync +
           mouse_event + GetAsyncKeyState + EnumDisplaySettingsA + ChangeDisplaySettingsA +
           TimerEnabled + SetTimerEnabled + SetFormWindowState + FocusForm + CheckBoxValue + other;
}

WindowHandle LeanPlatform::FindWindowA(const char*, const char*) {
    ++calls.FindWindowA;
    return answers.window;
}

std::int32_t LeanPlatform::CloseWindow(WindowHandle) {
    ++calls.CloseWindow;
    return 1;
}

std::int32_t LeanPlatform::ShowWindow(WindowHandle, ShowCommand) {
    ++calls.ShowWindow;
    return 1;
}

std::int32_t LeanPlatform::IsHungAppWindow(WindowHandle) {
    ++calls.IsHungAppWindow;
    return answers.hung ? 1 : 0;
}

std::int32_t LeanPlatform::ShowWindowAsync(WindowHandle, ShowCommand) {
    ++calls.ShowWindowAsync;
    return 1;
}

void LeanPlatform::mouse_event(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t) {
    ++calls.mouse_event;
}

std::int16_t LeanPlatform::GetAsyncKeyState(int) {
    ++calls.GetAsyncKeyState;
    return answers.keyDown ? std::int16_t{-32768} : std::int16_t{0};
}

// Copies the whole record, as the system does.
std::int32_t LeanPlatform::EnumDisplaySettingsA(const char*, std::uint32_t modeNumber,
                                                DEVMODEA& mode) {
    ++calls.EnumDisplaySettingsA;
    if (modeNumber >= answers.modeCount) return 0;
    mode = modeNumber + 1 == answers.modeCount
               ? answers.lastMode
               : answers.modeCycle[modeNumber % answers.modeCycle.size()];
    return 1;
}

std::int32_t LeanPlatform::ChangeDisplaySettingsA(DEVMODEA&, std::uint32_t) {
    ++calls.ChangeDisplaySettingsA;
    return 0;  // DISP_CHANGE_SUCCESSFUL
}

bool LeanPlatform::TimerEnabled(TimerId) {
    ++calls.TimerEnabled;
    return answers.timerEnabled;
}

void LeanPlatform::SetTimerEnabled(TimerId, bool) {
    ++calls.SetTimerEnabled;
}

void LeanPlatform::SetFormWindowState(WindowState) {
    ++calls.SetFormWindowState;
}

void LeanPlatform::FocusForm() {
    ++calls.FocusForm;
}

float LeanPlatform::FormBound(Bound) {
    ++calls.other;
    return 0.0f;
}

void LeanPlatform::SetFormBound(Bound, float) {
    ++calls.other;
}

void LeanPlatform::SetShapeBound(ControlId, Bound, float) {
    ++calls.other;
}

void LeanPlatform::SetLabelCaption(ControlId, std::string_view) {
    ++calls.other;
}

void LeanPlatform::SetTextBoxText(ControlId, std::string_view) {
    ++calls.other;
}

CheckState LeanPlatform::CheckBoxValue(ControlId) {
    ++calls.CheckBoxValue;
    return answers.checkBoxValue;
}

float LeanPlatform::ScreenWidth() {
    ++calls.other;
    return kScreenWidthPx * kTwipsPerPixel;
}

float LeanPlatform::ScreenHeight() {
    ++calls.other;
    return kScreenHeightPx * kTwipsPerPixel;
}

float LeanPlatform::TwipsPerPixelX() {
    ++calls.other;
    return kTwipsPerPixel;
}

float LeanPlatform::TwipsPerPixelY() {
    ++calls.other;
    return kTwipsPerPixel;
}

Answer LeanPlatform::ShowMessageBox(std::string_view, std::string_view, MessageBoxButtons,
                                    MessageBoxIcon) {
    ++calls.other;
    return Answer::No;
}

void LeanPlatform::StartWindowsProgram(std::string_view, std::string_view, ShowCommand) {
    ++calls.other;
}

// No tick ends the program; one that tried has gone wrong, and the measurement with it.
void LeanPlatform::EndProgram() {
    std::abort();
}

bool LeanPlatform::IsAnotherInstanceRunning() {
    ++calls.other;
    return false;
}

ProgramVersion LeanPlatform::GetProgramVersion() {
    ++calls.other;
    return {};
}

}  // namespace palvex::bench
