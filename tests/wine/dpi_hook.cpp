// A hook of the tests' own that Windows loads into PalvexCF.exe's process:
// WM_DPICHANGED carries a pointer to the suggested rectangle, so it must be
// sent from inside the tool's process. The driver posts the registered message
// kChangeDpi to the tool window, wParam as WM_DPICHANGED's (the new DPI in
// both words), lParam the suggested outer width and height; the hook turns it
// into WM_DPICHANGED with the window's present top-left corner.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PalvexDpiHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG& message = *reinterpret_cast<MSG*>(lParam);
        if (message.hwnd && message.message == RegisterWindowMessageW(L"PalvexTest_ChangeDpi")) {
            RECT outer{};
            GetWindowRect(message.hwnd, &outer);
            RECT suggested{outer.left, outer.top, outer.left + LOWORD(message.lParam),
                           outer.top + HIWORD(message.lParam)};
            SendMessageW(message.hwnd, 0x02E0 /* WM_DPICHANGED */, message.wParam,
                         reinterpret_cast<LPARAM>(&suggested));
            message.message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
