// The program: Form1 on the Win32 platform, its start-up, then the message loop.
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "app/form1_design.h"
#include "app/tool_window.h"
#include "platform/windows/form_window.h"
#include "platform/windows/startup_marks.h"
#include "platform/windows/win32_platform.h"
#include "platform/windows/win32_support.h"

#if defined(__GLIBCXX__)
// libstdc++'s default terminate handler names the exception's type on stderr,
// which a GUI program does not have, and pulls in the C++ demangler and
// MinGW's printf with it: a quarter of the exe. Ending the same way without
// the message keeps the behaviour and drops them. Every exception is caught
// before it could reach std::terminate; this is only the last resort.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
#endif

// The manifest (resources/app.manifest) makes the process DPI-aware before
// any of this runs.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    palvex::win32::StartupMark("entered");
    try {
        palvex::win32::Win32Platform platform;
        palvex::Form1 form(platform);
        palvex::win32::FormWindow window(instance, palvex::Form1Design(), form);
        palvex::win32::StartupMark("window built");
        platform.AttachWindow(window);
        form.OnLoad();  // may end the process: another copy is running
        palvex::win32::StartupMark("loaded");
        window.ShowCentred();
        palvex::win32::StartupMark("shown");
        return window.RunMessageLoop();
    } catch (const std::exception& failure) {
        palvex::win32::EndAfterFatalFailure(failure.what());
    } catch (...) {
        palvex::win32::EndAfterFatalFailure("unknown exception");
    }
}
