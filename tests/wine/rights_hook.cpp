// The tests' hook inside PalvexCF.exe's process for a game with higher rights
// than the tool's. Wine gives every program the same rights, so this hook
// makes, inside the tool, what Windows does beside a game run as
// administrator while the tool was started with a double click:
//
// - the token: the tool's own reads as not elevated (TokenElevation), and in
//   the "elevated" mode a token opened for any other process reads as
//   elevated, as a game run as administrator has; in the "closed" mode
//   OpenProcess on any other process fails with ERROR_ACCESS_DENIED, as for a
//   game whose anti-cheat guards its process;
// - User Interface Privilege Isolation: CloseWindow, ShowWindow and
//   ShowWindowAsync on a window of another process fail with
//   ERROR_ACCESS_DENIED and change nothing;
// - the elevation prompt: ShellExecuteExW (which the tool looks up with
//   GetProcAddress once it has loaded shell32) is recorded, its verb and file
//   as global atoms "PalvexTest_RunasVerb=VERB" and "PalvexTest_RunasFile=FILE",
//   then made as a plain start, as if the player had consented;
// - FlashWindowEx on the tool's window is counted in its property
//   PalvexTest_Flashes before it goes on to Wine's.
//
// PalvexRightsHook (WH_GETMESSAGE) puts all of it in the exe's imports when
// the driver posts PalvexTest_DenyRights to the tool window (wParam 1:
// elevated, 2: closed), and sets the window's property PalvexTest_RightsDenied
// to that mode; from then on it counts the watcher's ticks in
// PalvexTest_RightsWatcherTicks.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "tests/wine/import_slot.h"

namespace {

constexpr wchar_t kPropMode[] = L"PalvexTest_RightsDenied";
constexpr wchar_t kPropFlashes[] = L"PalvexTest_Flashes";
constexpr wchar_t kPropUnhooked[] = L"PalvexTest_RightsUnhooked";
constexpr WPARAM kElevated = 1, kClosed = 2;
// The watcher's ticks (Timer4, Timer5) taken from the queue since the hook
// was put in: the driver starts the game after the first, past start-up.
constexpr wchar_t kPropWatcherTicks[] = L"PalvexTest_RightsWatcherTicks";
constexpr UINT_PTR kTimer4 = 4, kTimer5 = 5;

WPARAM mode = 0;
HWND toolWindow = nullptr;
HANDLE otherToken = nullptr;  // the last token opened for another process

bool OfAnotherProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process != 0 && process != GetCurrentProcessId();
}

using OpenProcessFunction = decltype(&OpenProcess);
using OpenProcessTokenFunction = decltype(&OpenProcessToken);
using GetTokenInformationFunction = decltype(&GetTokenInformation);
using CloseWindowFunction = decltype(&CloseWindow);
using ShowWindowFunction = decltype(&ShowWindow);
using ShowWindowAsyncFunction = decltype(&ShowWindowAsync);
using FlashWindowExFunction = decltype(&FlashWindowEx);
using GetProcAddressFunction = decltype(&GetProcAddress);
using ShellExecuteExWFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

OpenProcessFunction windowsOpenProcess = nullptr;
OpenProcessTokenFunction windowsOpenProcessToken = nullptr;
GetTokenInformationFunction windowsGetTokenInformation = nullptr;
CloseWindowFunction windowsCloseWindow = nullptr;
ShowWindowFunction windowsShowWindow = nullptr;
ShowWindowAsyncFunction windowsShowWindowAsync = nullptr;
FlashWindowExFunction windowsFlashWindowEx = nullptr;
GetProcAddressFunction windowsGetProcAddress = nullptr;
ShellExecuteExWFunction windowsShellExecuteExW = nullptr;

HANDLE WINAPI DeniedOpenProcess(DWORD access, BOOL inherit, DWORD processId) {
    if (mode == kClosed && processId != GetCurrentProcessId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return windowsOpenProcess(access, inherit, processId);
}

BOOL WINAPI NotedOpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
    const BOOL opened = windowsOpenProcessToken(process, access, token);
    if (opened && GetProcessId(process) != GetCurrentProcessId()) otherToken = *token;
    return opened;
}

BOOL WINAPI ElevationGetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID data,
                                         DWORD length, PDWORD written) {
    const BOOL read = windowsGetTokenInformation(token, kind, data, length, written);
    if (read && kind == TokenElevation && length >= sizeof(TOKEN_ELEVATION)) {
        const bool other = token == otherToken;
        static_cast<TOKEN_ELEVATION*>(data)->TokenIsElevated = other && mode == kElevated ? 1 : 0;
    }
    return read;
}

BOOL WINAPI IsolatedCloseWindow(HWND window) {
    if (OfAnotherProcess(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return windowsCloseWindow(window);
}

BOOL WINAPI IsolatedShowWindow(HWND window, int command) {
    if (OfAnotherProcess(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return windowsShowWindow(window, command);
}

BOOL WINAPI IsolatedShowWindowAsync(HWND window, int command) {
    if (OfAnotherProcess(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return windowsShowWindowAsync(window, command);
}

BOOL WINAPI CountedFlashWindowEx(PFLASHWINFO flash) {
    if (flash && flash->hwnd == toolWindow) {
        const auto count = reinterpret_cast<UINT_PTR>(GetPropW(toolWindow, kPropFlashes));
        SetPropW(toolWindow, kPropFlashes, reinterpret_cast<HANDLE>(count + 1));
    }
    return windowsFlashWindowEx(flash);
}

void NoteAtom(const wchar_t* prefix, const wchar_t* text) {
    wchar_t atom[256] = {};
    lstrcpynW(atom, prefix, 256);
    const int used = lstrlenW(atom);
    lstrcpynW(atom + used, text ? text : L"", 256 - used);
    GlobalAddAtomW(atom);
}

BOOL WINAPI PlainShellExecuteExW(SHELLEXECUTEINFOW* start) {
    NoteAtom(L"PalvexTest_RunasVerb=", start->lpVerb);
    NoteAtom(L"PalvexTest_RunasFile=", start->lpFile);
    SHELLEXECUTEINFOW plain = *start;
    plain.lpVerb = nullptr;
    const BOOL started = windowsShellExecuteExW(&plain);
    start->hProcess = plain.hProcess;
    start->hInstApp = plain.hInstApp;
    return started;
}

FARPROC WINAPI RedirectedGetProcAddress(HMODULE module, LPCSTR name) {
    const FARPROC found = windowsGetProcAddress(module, name);
    if (found && HIWORD(reinterpret_cast<UINT_PTR>(name)) != 0 &&
        lstrcmpA(name, "ShellExecuteExW") == 0) {
        windowsShellExecuteExW =
            reinterpret_cast<ShellExecuteExWFunction>(reinterpret_cast<void*>(found));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&PlainShellExecuteExW));
    }
    return found;
}

template <class Function>
bool Redirect(const char* dll, const char* name, Function replacement, Function& windows) {
    windows = reinterpret_cast<Function>(
        palvex_driver::RedirectImport(dll, name, reinterpret_cast<void*>(replacement)));
    return windows != nullptr;
}

// The refusals are required: every version of the tool imports those. The
// token's and the flash's imports are there only in a tool that reads rights
// and flashes; how many were missing goes in PalvexTest_RightsUnhooked.
bool DenyRights(HWND window, WPARAM newMode) {
    if (mode != 0) return mode == newMode;
    toolWindow = window;
    mode = newMode;
    int missing = 0;
    missing += !Redirect("kernel32.dll", "OpenProcess", &DeniedOpenProcess, windowsOpenProcess);
    missing += !Redirect("advapi32.dll", "OpenProcessToken", &NotedOpenProcessToken,
                         windowsOpenProcessToken);
    missing += !Redirect("advapi32.dll", "GetTokenInformation", &ElevationGetTokenInformation,
                         windowsGetTokenInformation);
    missing +=
        !Redirect("user32.dll", "FlashWindowEx", &CountedFlashWindowEx, windowsFlashWindowEx);
    SetPropW(window, kPropUnhooked, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(missing)));
    bool refusals = Redirect("user32.dll", "CloseWindow", &IsolatedCloseWindow, windowsCloseWindow);
    refusals =
        Redirect("user32.dll", "ShowWindow", &IsolatedShowWindow, windowsShowWindow) && refusals;
    refusals = Redirect("user32.dll", "ShowWindowAsync", &IsolatedShowWindowAsync,
                        windowsShowWindowAsync) &&
               refusals;
    refusals = Redirect("kernel32.dll", "GetProcAddress", &RedirectedGetProcAddress,
                        windowsGetProcAddress) &&
               refusals;
    return refusals;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PalvexRightsHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG& message = *reinterpret_cast<MSG*>(lParam);
        if (message.message == WM_TIMER && message.hwnd == toolWindow &&
            (message.wParam == kTimer4 || message.wParam == kTimer5)) {
            const auto ticks = reinterpret_cast<UINT_PTR>(GetPropW(toolWindow, kPropWatcherTicks));
            SetPropW(toolWindow, kPropWatcherTicks, reinterpret_cast<HANDLE>(ticks + 1));
        }
        if (message.hwnd && message.message == RegisterWindowMessageW(L"PalvexTest_DenyRights")) {
            if (DenyRights(message.hwnd, message.wParam)) {
                SetPropW(message.hwnd, kPropMode, reinterpret_cast<HANDLE>(message.wParam));
            }
            message.message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
