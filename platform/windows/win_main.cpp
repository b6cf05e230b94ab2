// The program: Form1 on the Win32 platform, its start-up, then the message loop.
#include <windows.h>

#include <exception>

#include "app/form1_design.h"
#include "app/tool_window.h"
#include "platform/windows/form_window.h"
#include "platform/windows/win32_platform.h"
#include "platform/windows/win32_support.h"

namespace {

// Without this the system would scale the window as a bitmap at high density;
// aware, the layout keeps its size in twips. Per-monitor awareness arrived
// with Windows 10, so it is looked up rather than linked.
void BecomeDpiAware() {
    using SetAwarenessContext = BOOL(WINAPI*)(HANDLE);
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    if (const HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
        const auto set = reinterpret_cast<SetAwarenessContext>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
        if (set && set(perMonitorV2)) return;
    }
    ::SetProcessDPIAware();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    BecomeDpiAware();
    try {
        palvex::win32::Win32Platform platform;
        palvex::Form1 form(platform);
        palvex::win32::FormWindow window(instance, palvex::Form1Design(), form);
        platform.AttachWindow(window);
        form.OnLoad();  // may end the process: another copy is running
        window.ShowCentred();
        return window.RunMessageLoop();
    } catch (const std::exception& failure) {
        palvex::win32::EndAfterFatalFailure(failure.what());
    } catch (...) {
        palvex::win32::EndAfterFatalFailure("unknown exception");
    }
}
