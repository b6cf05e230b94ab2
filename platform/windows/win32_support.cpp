#include "platform/windows/win32_support.h"

#include <cmath>
#include <string>

#include "platform/platform_operations.h"
#include "platform/windows/startup_marks.h"

namespace palvex::win32 {

std::wstring Utf8ToUtf16(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) ThrowLastError("MultiByteToWideChar");
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
    return wide;
}

// A full path rather than LOAD_LIBRARY_SEARCH_SYSTEM32, which Windows 7 knows
// only with an update; the DLL's own dependencies are then looked for in the
// system folder too.
Library LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return Library();
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    path += fileName;
    return Library(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

Dpi ReadSystemDpi() {
    const ScreenDc screen;
    if (!screen.get()) ThrowLastError("GetDC");
    StartupMark("display opened");  // the first GetDC connects to the display
    const Dpi dpi{::GetDeviceCaps(screen.get(), LOGPIXELSX),
                  ::GetDeviceCaps(screen.get(), LOGPIXELSY)};
    if (dpi.x <= 0 || dpi.y <= 0) throw OperationFailed("GetDeviceCaps(LOGPIXELS)");
    return dpi;
}

namespace {

// A function of user32 that older Windows may lack; user32 is loaded already,
// from the system folder. Null when this Windows has none.
template <class Function>
Function* User32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

}  // namespace

int WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT WINAPI(HWND);
    const auto getDpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return getDpi ? static_cast<int>(getDpi(window)) : 0;
}

SIZE OuterSizeAtDpi(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
    using AdjustForDpiFunction = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
    RECT outer{0, 0, clientWidth, clientHeight};
    const auto adjust =
        dpi > 0 ? User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi") : nullptr;
    if (adjust) {
        if (!adjust(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
            ThrowLastError("AdjustWindowRectExForDpi");
        }
    } else if (!::AdjustWindowRectEx(&outer, style, FALSE, exStyle)) {
        ThrowLastError("AdjustWindowRectEx");
    }
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void ThrowLastError(const char* what) {
    const DWORD error = ::GetLastError();
    throw OperationFailed(std::string(what) + " failed (error " + std::to_string(error) + ")");
}

void EndAfterFatalFailure(const char* what) noexcept {
    constexpr UINT kStyle = MB_OK | MB_ICONERROR | MB_TASKMODAL;
    try {
        const std::wstring title = Utf8ToUtf16(kProgramName);
        const std::wstring text = Utf8ToUtf16(kUnexpectedFailureText) + L"\n\n" + Utf8ToUtf16(what);
        ::MessageBoxW(nullptr, text.c_str(), title.c_str(), kStyle);
    } catch (...) {
        // No memory left for the texts: the box says only whose it is.
        ::MessageBoxW(nullptr, L"PalvexCF", L"PalvexCF", kStyle);
    }
    ::ExitProcess(1);
}

}  // namespace palvex::win32
