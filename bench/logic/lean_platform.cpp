/*
 * Stands in for the real platform while ticks are measured: an operation bumps its own counter in
 * calls and hands back a constant or a value preset in answers. Only EnumDisplaySettingsA lets an
 * argument change its result. Setters store nothing, so a tick that switches a timer or moves the
 * window sees the same platform on the next tick. The caller fills answers before the first tick
 * and reads calls afterwards; EndProgram aborts instead of counting.
 */
#include "bench/logic/lean_platform.h"

#include <cstdlib>

namespace palvex::bench {
namespace {

// With these three values the screen measures 15360 by 11520 twips, both exact in a float.
constexpr float kTwipsPerPixel = 15.0f;
constexpr float kScreenWidthPx = 1024.0f;
constexpr float kScreenHeightPx = 768.0f;

}  // namespace

std::uint64_t CallCounts::Total() const {
    std::uint64_t total = 0;
// The .def file expands to one addition per operation row, so a row added there joins the sum
// without an edit here. EndProgram's counter is part of it but stays 0.
#define PALVEX_OPERATION(attributes, result, name, parameters) total += name;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
    return total;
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
    // -32768 sets only the top bit of the 16-bit result, which is how Win32 reports a key that is
    // down now; the low bit stays clear.
    return answers.keyDown ? std::int16_t{-32768} : std::int16_t{0};
}

// Copies the whole record, as the system does.
std::int32_t LeanPlatform::EnumDisplaySettingsA(const char*, std::uint32_t modeNumber,
                                                DEVMODEA& mode) {
    ++calls.EnumDisplaySettingsA;
    // Indexes run from 0 to modeCount - 1. With modeCount 10, indexes 0 to 7 give the cycle's
    // eight records, 8 wraps round to the first, 9 gives lastMode, and 10 returns 0 with mode
    // untouched. An empty list refuses index 0 at once.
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

// Leaves answers.timerEnabled as it was, so TimerEnabled does not reflect the change.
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
    ++calls.FormBound;
    return 0.0f;
}

void LeanPlatform::SetFormBound(Bound, float) {
    ++calls.SetFormBound;
}

void LeanPlatform::SetShapeBound(ControlId, Bound, float) {
    ++calls.SetShapeBound;
}

void LeanPlatform::SetLabelCaption(ControlId, std::string_view) {
    ++calls.SetLabelCaption;
}

void LeanPlatform::SetTextBoxText(ControlId, std::string_view) {
    ++calls.SetTextBoxText;
}

CheckState LeanPlatform::CheckBoxValue(ControlId) {
    ++calls.CheckBoxValue;
    return answers.checkBoxValue;
}

float LeanPlatform::ScreenWidth() {
    ++calls.ScreenWidth;
    return kScreenWidthPx * kTwipsPerPixel;
}

float LeanPlatform::ScreenHeight() {
    ++calls.ScreenHeight;
    return kScreenHeightPx * kTwipsPerPixel;
}

float LeanPlatform::TwipsPerPixelX() {
    ++calls.TwipsPerPixelX;
    return kTwipsPerPixel;
}

float LeanPlatform::TwipsPerPixelY() {
    ++calls.TwipsPerPixelY;
    return kTwipsPerPixel;
}

Answer LeanPlatform::ShowMessageBox(std::string_view, std::string_view, MessageBoxButtons,
                                    MessageBoxIcon) {
    ++calls.ShowMessageBox;
    // No keeps both of Form1's questions away from EndProgram, which would abort the run.
    return Answer::No;
}

void LeanPlatform::StartWindowsProgram(std::string_view, std::string_view, ShowCommand) {
    ++calls.StartWindowsProgram;
}

// No tick ends the program; one that tried has gone wrong, and the measurement with it.
void LeanPlatform::EndProgram() {
    std::abort();
}

bool LeanPlatform::IsAnotherInstanceRunning() {
    ++calls.IsAnotherInstanceRunning;
    return false;
}

ProgramVersion LeanPlatform::GetProgramVersion() {
    ++calls.GetProgramVersion;
    return {};
}

// A game within the tool's reach: nothing is refused, and no restart is asked for.
std::uint32_t LeanPlatform::GetLastError() {
    ++calls.GetLastError;
    return 0;
}

WindowState LeanPlatform::FormWindowState() {
    ++calls.FormWindowState;
    // AskIfDue arms the restart question only for a Normal window, so this answer never arms it.
    return WindowState::Minimized;
}

void LeanPlatform::FlashForm() {
    ++calls.FlashForm;
}

ProcessRights LeanPlatform::RightsOfWindowProcess(WindowHandle) {
    ++calls.RightsOfWindowProcess;
    // Anything but Higher makes AfterWatcherLook return before it marks the game out of reach or
    // flashes the form.
    return ProcessRights::Same;
}

bool LeanPlatform::RestartElevated() {
    ++calls.RestartElevated;
    return false;
}

}  // namespace palvex::bench
