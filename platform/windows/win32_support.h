// Small pieces shared by the Windows layer: owners for the handles and GDI
// objects it creates, text conversion, loading a system DLL, the screen's
// density and the last-resort failure report.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dpi.h"

namespace palvex::win32 {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const noexcept { ::DeleteObject(object); }
};
template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;

struct IconDeleter {
    void operator()(HICON icon) const noexcept { ::DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

struct KernelHandleDeleter {
    void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, KernelHandleDeleter>;

struct LibraryDeleter {
    void operator()(HMODULE library) const noexcept { ::FreeLibrary(library); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

// Loads a DLL by its full path in the system folder, never by its bare name:
// Windows would look in the exe's folder first, where a planted copy could lie
// in a download folder. Empty when the system has no such DLL.
Library LoadSystemLibrary(const wchar_t* fileName);

// Detaches the window from its object before destroying it, so that the
// messages sent during destruction no longer reach a half-destroyed object.
struct WindowDeleter {
    void operator()(HWND window) const noexcept {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// The screen's device context, held for one scope.
class ScreenDc {
public:
    ScreenDc() : dc_(::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ::ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// An object selected into a device context for one scope.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Throws OperationFailed for text that is not valid UTF-8.
std::wstring Utf8ToUtf16(std::string_view text);

// The system DPI, the screen's. Throws OperationFailed when the screen cannot
// be asked.
Dpi ReadSystemDpi();

// The DPI Windows gives the window (its monitor's), or 0 where the system
// cannot say: GetDpiForWindow is looked up at run time, so that the exe still
// starts on Windows 7, which has none.
int WindowDpi(HWND window);

// The outer size of a window with the given client size, style and extended
// style, in the frame of a DPI: AdjustWindowRectExForDpi where the system has
// it and a DPI is given, the system DPI's AdjustWindowRectEx otherwise (0).
SIZE OuterSizeAtDpi(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

[[noreturn]] void ThrowLastError(const char* what);

// Ends the process at once: no handler runs after it and nothing is restored.
[[noreturn]] inline void EndProcessNow() noexcept {
    ::ExitProcess(0);
}

// For a failure that nothing else caught: report it and end the process.
[[noreturn]] void EndAfterFatalFailure(const char* what) noexcept;

}  // namespace palvex::win32
