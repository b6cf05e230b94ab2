// The session's own window: hidden, top-level (a log-off asks only top-level
// windows) and on a thread of its own, so that a log-off's WM_QUERYENDSESSION
// can wait there while the form's thread asks its close question in its own
// time: after a menu's loop has ended, in the keyboard menu mode.
#pragma once

#include <windows.h>

#include "platform/windows/win32_support.h"

namespace palvex::win32 {

class SessionQueryWindow {
public:
    // Starts the thread and waits for its window. A log-off's query then
    // posts `request` to `form` and waits for Refuse(); the tool ending lets
    // the log-off go on.
    SessionQueryWindow(HINSTANCE instance, HWND form, UINT request);
    ~SessionQueryWindow();
    SessionQueryWindow(const SessionQueryWindow&) = delete;
    SessionQueryWindow& operator=(const SessionQueryWindow&) = delete;

    // From the form's thread: the posted request was cancelled, and the
    // waiting query answers that the session stays.
    void Refuse();

private:
    static DWORD WINAPI Run(void* self) noexcept;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    LRESULT OnQueryEndSession();

    HINSTANCE instance_;
    HWND form_;
    UINT request_;
    KernelHandle refused_;   // auto-reset: set by Refuse()
    KernelHandle ready_;     // set once the thread has made its window, or failed to
    HWND window_ = nullptr;  // the session thread's, once ready_ is set
    DWORD windowError_ = 0;  // why it could not, then
    bool waiting_ = false;   // the session thread's: a query waits for the form
    KernelHandle thread_;
    DWORD threadId_ = 0;
};

}  // namespace palvex::win32
