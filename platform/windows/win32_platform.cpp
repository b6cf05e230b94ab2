#include "platform/windows/win32_platform.h"

#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/startup_marks.h"
#include "resources/version.h"

namespace palvex::win32 {
namespace {

// The system's DEVMODEA begins with our 124-byte record, field for field.
static_assert(sizeof(::DEVMODEA) >= sizeof(palvex::DEVMODEA));
// The offsets must agree because the records are copied as raw bytes: a field that moved would be
// read as its neighbour.
static_assert(offsetof(::DEVMODEA, dmSize) == offsetof(palvex::DEVMODEA, dmSize));
static_assert(offsetof(::DEVMODEA, dmDriverExtra) == offsetof(palvex::DEVMODEA, dmDriverExtra));
static_assert(offsetof(::DEVMODEA, dmFields) == offsetof(palvex::DEVMODEA, dmFields));
static_assert(offsetof(::DEVMODEA, dmLogPixels) == offsetof(palvex::DEVMODEA, dmLogPixels));
static_assert(offsetof(::DEVMODEA, dmBitsPerPel) == offsetof(palvex::DEVMODEA, dmBitsPerPel));
static_assert(offsetof(::DEVMODEA, dmPelsWidth) == offsetof(palvex::DEVMODEA, dmPelsWidth));
static_assert(offsetof(::DEVMODEA, dmPelsHeight) == offsetof(palvex::DEVMODEA, dmPelsHeight));
static_assert(offsetof(::DEVMODEA, dmDisplayFrequency) ==
              offsetof(palvex::DEVMODEA, dmDisplayFrequency));

// The seam's own values are Win32's.
static_assert(palvex::kVirtualKeyF9 == VK_F9);
static_assert(palvex::kMouseLeftDown == MOUSEEVENTF_LEFTDOWN);
static_assert(palvex::kMouseLeftUp == MOUSEEVENTF_LEFTUP);
static_assert(palvex::kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(palvex::kDmPelsWidth == DM_PELSWIDTH);
static_assert(palvex::kDmPelsHeight == DM_PELSHEIGHT);
static_assert(static_cast<int>(ShowCommand::Normal) == SW_SHOWNORMAL);
static_assert(static_cast<int>(ShowCommand::Maximized) == SW_SHOWMAXIMIZED);
static_assert(static_cast<int>(ShowCommand::Minimized) == SW_MINIMIZE);
static_assert(static_cast<unsigned>(MessageBoxButtons::Ok) == MB_OK);
static_assert(static_cast<unsigned>(MessageBoxButtons::YesNo) == MB_YESNO);
static_assert(static_cast<unsigned>(MessageBoxIcon::Error) == MB_ICONERROR);
static_assert(static_cast<unsigned>(MessageBoxIcon::Warning) == MB_ICONWARNING);
static_assert(static_cast<int>(Answer::Ok) == IDOK);
static_assert(static_cast<int>(Answer::Yes) == IDYES);
static_assert(static_cast<int>(Answer::No) == IDNO);
static_assert(static_cast<int>(CheckState::Unchecked) == BST_UNCHECKED);
static_assert(static_cast<int>(CheckState::Checked) == BST_CHECKED);
static_assert(static_cast<int>(CheckState::Grayed) == BST_INDETERMINATE);

// The version resource's text form pads the minor number and the revision
// with fixed zeros, which is right only for one digit.
static_assert(PALVEX_VERSION_MINOR >= 0 && PALVEX_VERSION_MINOR <= 9);
static_assert(PALVEX_VERSION_REVISION >= 0 && PALVEX_VERSION_REVISION <= 9);

// The Global prefix puts the name in the namespace shared by all sessions, so a copy in another
// user's session is found too.
constexpr const wchar_t* kInstanceMutexName = L"Global\\PalvexCF.SingleInstance";

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// A null window becomes 0, which is how FindWindowA reports that nothing matched.
WindowHandle FromHwnd(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// The system may write more than our record holds; it gets a full-sized copy,
// with no room declared for the driver's private data.
::DEVMODEA FullRecord(const palvex::DEVMODEA& mode) {
    ::DEVMODEA full{};
    // Only the first 124 bytes are filled; the rest keep the zeros of the initialisation.
    std::memcpy(&full, &mode, sizeof mode);
    full.dmDriverExtra = 0;
    return full;
}

// Windows refuses to enumerate into a record whose size field is 0, which the
// switcher's record is on its first use: declare the 124-byte form we hold.
::DEVMODEA EnumerationRecord(const palvex::DEVMODEA& mode) {
    ::DEVMODEA full = FullRecord(mode);
    // Set whatever the caller's record says, so the system takes the record to end where ours
    // does.
    full.dmSize = sizeof(palvex::DEVMODEA);
    return full;
}

// Whether a process's token is elevated (TokenElevation, Windows Vista and
// later: "TokenIsElevated is nonzero if the token has elevated privileges").
// Empty when the token cannot be opened or read.
std::optional<bool> TokenElevated(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    const KernelHandle owned(token);
    TOKEN_ELEVATION elevation{};
    DWORD written = 0;
    if (!::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &written)) {
        return std::nullopt;
    }
    return elevation.TokenIsElevated != 0;
}

}  // namespace

FormWindow& Win32Platform::Window() {
    // ShowMessageBox tests window_ itself instead of calling this, since it must also work before
    // the window exists.
    if (!window_) throw OperationFailed("the tool window does not exist yet");
    return *window_;
}

// user32

WindowHandle Win32Platform::FindWindowA(const char* className, const char* windowName) {
    return FromHwnd(::FindWindowA(className, windowName));
}

std::int32_t Win32Platform::CloseWindow(WindowHandle window) {
    // In Win32 this minimizes the window; it does not destroy it.
    return ::CloseWindow(ToHwnd(window));
}

std::int32_t Win32Platform::ShowWindow(WindowHandle window, ShowCommand showCommand) {
    // The result tells whether the window was visible before, not whether the call succeeded.
    return ::ShowWindow(ToHwnd(window), static_cast<int>(showCommand));
}

std::int32_t Win32Platform::IsHungAppWindow(WindowHandle window) {
    return ::IsHungAppWindow(ToHwnd(window));
}

std::int32_t Win32Platform::ShowWindowAsync(WindowHandle window, ShowCommand showCommand) {
    return ::ShowWindowAsync(ToHwnd(window), static_cast<int>(showCommand));
}

std::uint32_t Win32Platform::GetLastError() {
    return ::GetLastError();
}

void Win32Platform::mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                                std::uint32_t data, std::uint32_t extraInfo) {
    ::mouse_event(flags, dx, dy, data, extraInfo);
}

std::int16_t Win32Platform::GetAsyncKeyState(int virtualKey) {
    // Handed on whole: the high bit, which makes the value negative, means the key is down now.
    return ::GetAsyncKeyState(virtualKey);
}

// A mode past the last one leaves the record untouched.
std::int32_t Win32Platform::EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber,
                                                 palvex::DEVMODEA& mode) {
    ::DEVMODEA full = EnumerationRecord(mode);
    const BOOL listed = ::EnumDisplaySettingsA(deviceName, modeNumber, &full);
    // The copy brings a filled-in dmSize with it. ChangeDisplaySettingsA relies on that, as
    // FullRecord does not set the size.
    if (listed) std::memcpy(&mode, &full, sizeof mode);
    return listed;
}

std::int32_t Win32Platform::ChangeDisplaySettingsA(palvex::DEVMODEA& mode, std::uint32_t flags) {
    ::DEVMODEA full = FullRecord(mode);
    // The result is a DISP_CHANGE code, where 0 is success. Nothing is copied back into the
    // caller's record.
    return ::ChangeDisplaySettingsA(&full, flags);
}

// Timers and controls

bool Win32Platform::TimerEnabled(TimerId timer) {
    return Window().TimerEnabled(timer);
}

void Win32Platform::SetTimerEnabled(TimerId timer, bool enabled) {
    Window().SetTimerEnabled(timer, enabled);
}

void Win32Platform::SetShapeBound(ControlId shape, Bound bound, float twips) {
    Window().SetShapeBound(shape, bound, twips);
}

void Win32Platform::SetLabelCaption(ControlId label, std::string_view caption) {
    Window().SetLabelCaption(label, caption);
}

void Win32Platform::SetTextBoxText(ControlId textBox, std::string_view text) {
    Window().SetTextBoxText(textBox, Utf8ToUtf16(text));
}

CheckState Win32Platform::CheckBoxValue(ControlId checkBox) {
    return Window().CheckBoxValue(checkBox);
}

// The tool window

void Win32Platform::SetFormWindowState(WindowState state) {
    // Stands for any state but the two tested below.
    int command = SW_RESTORE;
    if (state == WindowState::Minimized) command = SW_MINIMIZE;
    if (state == WindowState::Maximized) command = SW_MAXIMIZE;
    ::ShowWindow(Window().Handle(), command);
}

void Win32Platform::FocusForm() {
    const HWND form = Window().Handle();
    ::SetForegroundWindow(form);
    ::SetFocus(form);
}

WindowState Win32Platform::FormWindowState() {
    const HWND form = Window().Handle();
    if (::IsIconic(form)) return WindowState::Minimized;
    if (::IsZoomed(form)) return WindowState::Maximized;
    return WindowState::Normal;
}

// FlashWindowEx with FLASHW_ALL | FLASHW_TIMERNOFG: the caption and the taskbar
// button flash until the window comes to the foreground.
void Win32Platform::FlashForm() {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = Window().Handle();
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&flash);
}

float Win32Platform::FormBound(Bound bound) {
    // The outer rectangle, frame and caption included, in screen pixels. At 96 DPI a pixel is 15
    // twips, so edges at 100 and 300 give a Left of 1500 and a Width of 3000.
    RECT outer{};
    if (!::GetWindowRect(Window().Handle(), &outer)) ThrowLastError("GetWindowRect");
    const Dpi dpi = Window().GetDpi();
    switch (bound) {
        case Bound::Left:
            return static_cast<float>(outer.left) * dpi.TwipsPerPixelX();
        case Bound::Top:
            return static_cast<float>(outer.top) * dpi.TwipsPerPixelY();
        case Bound::Width:
            return static_cast<float>(outer.right - outer.left) * dpi.TwipsPerPixelX();
        case Bound::Height:
            return static_cast<float>(outer.bottom - outer.top) * dpi.TwipsPerPixelY();
    }
    // Reached only by a value that is none of the four bounds.
    throw OperationFailed("no such bound");
}

void Win32Platform::SetFormBound(Bound bound, float twips) {
    const HWND form = Window().Handle();
    if (::IsIconic(form) || ::IsZoomed(form)) {
        throw OperationFailed("the window is minimized or maximized: its size and place are fixed");
    }
    RECT outer{};
    if (!::GetWindowRect(form, &outer)) ThrowLastError("GetWindowRect");
    const Dpi dpi = Window().GetDpi();
    // SetWindowPos takes all four values at once, so the three not being set keep their present
    // pixels. At 96 DPI, a Left of 1500 twips moves the window to pixel 100 and leaves its size
    // alone.
    int left = outer.left;
    int top = outer.top;
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    switch (bound) {
        case Bound::Left:
            left = TwipsToPixels(twips, dpi.x);
            break;
        case Bound::Top:
            top = TwipsToPixels(twips, dpi.y);
            break;
        case Bound::Width:
            width = TwipsToPixels(twips, dpi.x);
            break;
        case Bound::Height:
            height = TwipsToPixels(twips, dpi.y);
            break;
    }
    // Checked after the conversion to pixels; a size of 0 passes.
    if (width < 0 || height < 0) throw OperationFailed("a window size cannot be negative");
    // The flags leave the stacking order and the activation as they are, so the null second
    // argument is ignored.
    if (!::SetWindowPos(form, nullptr, left, top, width, height,
                        SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE)) {
        ThrowLastError("SetWindowPos");
    }
}

// The screen

// In the window's density, the one its layout was made in.

float Win32Platform::ScreenWidth() {
    // The primary monitor's width: 1920 pixels at 15 twips each give 28800. The factor comes from
    // the window, so this throws before the window exists.
    return static_cast<float>(::GetSystemMetrics(SM_CXSCREEN)) * TwipsPerPixelX();
}

float Win32Platform::ScreenHeight() {
    return static_cast<float>(::GetSystemMetrics(SM_CYSCREEN)) * TwipsPerPixelY();
}

float Win32Platform::TwipsPerPixelX() {
    // Asked of the window each time, so the answer follows a move to a monitor of another DPI.
    return Window().GetDpi().TwipsPerPixelX();
}

float Win32Platform::TwipsPerPixelY() {
    return Window().GetDpi().TwipsPerPixelY();
}

// The rest of the process

Answer Win32Platform::ShowMessageBox(std::string_view prompt, std::string_view title,
                                     MessageBoxButtons buttons, MessageBoxIcon icon) {
    // With an owner, the form is disabled while the box is open; before the form exists the box
    // stands alone.
    const HWND owner = window_ ? window_->Handle() : nullptr;
    // The box must have the mouse: a half-made press on the link would keep it.
    if (owner && ::GetCapture() == owner) ::ReleaseCapture();
    // Buttons and icon occupy separate bits of the style, so they can be joined.
    const UINT style = static_cast<UINT>(buttons) | static_cast<UINT>(icon);
    const int pressed =
        ::MessageBoxW(owner, Utf8ToUtf16(prompt).c_str(), Utf8ToUtf16(title).c_str(), style);
    if (pressed == 0) ThrowLastError("MessageBoxW");
    // An Ok box gives IDOK and a YesNo box IDYES or IDNO, and the assertions above tie each of
    // these to an Answer.
    return static_cast<Answer>(pressed);
}

// By its full path in the Windows folder: a search along the path would first
// look beside the tool, and a tool run from a download folder could start a
// file planted there.
void Win32Platform::StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                        ShowCommand showCommand) {
    wchar_t folder[MAX_PATH] = {};
    // On success the length leaves out the final null. If the buffer is too small it is the size
    // needed instead, and the buffer does not hold the path, hence the test against MAX_PATH.
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0) ThrowLastError("GetWindowsDirectoryW");
    if (length >= MAX_PATH) throw OperationFailed("the Windows folder's path is too long");
    std::wstring application(folder, length);
    // A folder such as C:\Windows comes without a final backslash, but a root folder already has
    // one.
    if (application.back() != L'\\') application += L'\\';
    application += Utf8ToUtf16(programFile);

    // Passed on as it stands: the program's file name is not added, so the first word here is what
    // the started program sees as its own name.
    const std::wstring command = Utf8ToUtf16(commandLine);
    std::vector<wchar_t> writableCommand(command.begin(),
                                         command.end());  // CreateProcessW may write
    writableCommand.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Without this flag the started program's wShowWindow would be ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(application.c_str(), writableCommand.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &started)) {
        ThrowLastError("CreateProcessW");
    }
    // Both handles belong to the caller, so they go to owners at once. Nothing waits for the
    // program, and closing its handles does not end it.
    const KernelHandle process(started.hProcess);
    const KernelHandle thread(started.hThread);
}

void Win32Platform::EndProgram() {
    EndProcessNow();
}

// The mutex is made once and held until the process ends; the first answer
// stands for the life of the process.
bool Win32Platform::IsAnotherInstanceRunning() {
    if (!anotherInstance_) {
        anotherInstance_ = TakeInstanceMutex();
        StartupMark("single-instance check");
    }
    return *anotherInstance_;
}

// True when another copy holds the mutex already.
bool Win32Platform::TakeInstanceMutex() {
    ::SetLastError(ERROR_SUCCESS);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    const DWORD error = ::GetLastError();
    if (!mutex) {
        // Made by a copy running under another account.
        if (error != ERROR_ACCESS_DENIED) ThrowLastError("CreateMutexW");
        return true;
    }
    instanceMutex_.reset(mutex);
    return error == ERROR_ALREADY_EXISTS;
}

// User Interface Privilege Isolation (Windows Vista and later): a process may
// not change the windows of a process at a higher integrity level; ShowWindow,
// CloseWindow and SetWindowPos on them fail with ERROR_ACCESS_DENIED and
// synthetic input into them is dropped. A game run as administrator has an
// elevated token (GetTokenInformation, TokenElevation) read through
// GetWindowThreadProcessId, OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION) and
// OpenProcessToken(TOKEN_QUERY). A process that cannot be opened (anti-cheat
// often guards its own) says nothing about its rights.
ProcessRights Win32Platform::RightsOfWindowProcess(WindowHandle window) {
    if (!ownTokenElevated_)
        ownTokenElevated_ = TokenElevated(::GetCurrentProcess()).value_or(false);
    if (*ownTokenElevated_) return ProcessRights::Same;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(ToHwnd(window), &processId);
    if (processId == 0) return ProcessRights::Unknown;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return ProcessRights::Unknown;
    const KernelHandle owned(process);
    const std::optional<bool> elevated = TokenElevated(process);
    if (!elevated) return ProcessRights::Unknown;
    return *elevated ? ProcessRights::Higher : ProcessRights::Same;
}

// ShellExecuteExW with the verb "runas" starts the exe elevated after the
// elevation prompt; a declined prompt fails with ERROR_CANCELLED. shell32 is
// loaded only now, by its full path in the system folder, and the exe's path
// is the tool's own module's. The single-instance mutex is let go first, so
// that the new copy takes it; it is made again when no new copy started.
bool Win32Platform::RestartElevated() {
    wchar_t exe[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (length == 0) ThrowLastError("GetModuleFileNameW");
    if (length >= MAX_PATH) throw OperationFailed("the tool's own path is too long");
    const Library shell = LoadSystemLibrary(L"shell32.dll");
    if (!shell) ThrowLastError("LoadLibraryExW(shell32.dll)");
    using ShellExecuteExWFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
    const auto shellExecuteEx = reinterpret_cast<ShellExecuteExWFunction>(
        reinterpret_cast<void*>(::GetProcAddress(shell.get(), "ShellExecuteExW")));
    if (!shellExecuteEx) ThrowLastError("GetProcAddress(ShellExecuteExW)");

    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    start.hwnd = window_ ? window_->Handle() : nullptr;
    start.lpVerb = L"runas";
    start.lpFile = exe;
    start.nShow = SW_SHOWNORMAL;
    instanceMutex_.reset();
    if (!shellExecuteEx(&start)) {
        const DWORD error = ::GetLastError();
        TakeInstanceMutex();
        if (error == ERROR_CANCELLED) return false;
        ::SetLastError(error);
        ThrowLastError("ShellExecuteExW");
    }
    const KernelHandle started(start.hProcess);
    return true;
}

// The numbers are compiled in, not read back from the version resource at run time.
ProgramVersion Win32Platform::GetProgramVersion() {
    return ProgramVersion{PALVEX_VERSION_MAJOR, PALVEX_VERSION_MINOR, PALVEX_VERSION_REVISION};
}

}  // namespace palvex::win32
