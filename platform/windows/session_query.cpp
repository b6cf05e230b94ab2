#include "platform/windows/session_query.h"

namespace palvex::win32 {
namespace {

constexpr wchar_t kSessionClassName[] = L"PalvexCF_Session";
// The thread runs one small window procedure and waits: it needs little stack.
constexpr SIZE_T kStackBytes = 64 * 1024;

}  // namespace

SessionQueryWindow::SessionQueryWindow(HINSTANCE instance, HWND form, UINT request)
    : instance_(instance),
      form_(form),
      request_(request),
      refused_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!refused_ || !ready_) ThrowLastError("CreateEventW(session)");
    thread_.reset(::CreateThread(nullptr, kStackBytes, &SessionQueryWindow::Run, this,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, &threadId_));
    if (!thread_) ThrowLastError("CreateThread(session)");
    ::WaitForSingleObject(ready_.get(), INFINITE);
    if (!window_) {
        ::WaitForSingleObject(thread_.get(), INFINITE);
        ::SetLastError(windowError_);
        ThrowLastError("CreateWindowExW(session)");
    }
}

// The process ends without it: this is for a form that fails to be built.
SessionQueryWindow::~SessionQueryWindow() {
    if (!window_) return;
    ::SetEvent(refused_.get());
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    ::WaitForSingleObject(thread_.get(), INFINITE);
}

void SessionQueryWindow::Refuse() {
    ::SetEvent(refused_.get());
}

DWORD WINAPI SessionQueryWindow::Run(void* parameter) noexcept {
    auto* self = static_cast<SessionQueryWindow*>(parameter);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SessionQueryWindow::WindowProc;
    windowClass.hInstance = self->instance_;
    windowClass.lpszClassName = kSessionClassName;
    if (::RegisterClassExW(&windowClass)) {
        self->window_ = ::CreateWindowExW(0, kSessionClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                          nullptr, self->instance_, self);
    }
    if (!self->window_) self->windowError_ = ::GetLastError();
    ::SetEvent(self->ready_.get());
    if (!self->window_) return 1;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    ::DestroyWindow(self->window_);
    return 0;
}

LRESULT CALLBACK SessionQueryWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(
                                reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<SessionQueryWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_QUERYENDSESSION) return self->OnQueryEndSession();
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Waits for the form's outcome. Meanwhile the messages sent to this window
// are taken (a display change's broadcast, say): a window that took none
// would hold their senders. A query that comes while one waits is refused:
// the waiting one's question decides.
LRESULT SessionQueryWindow::OnQueryEndSession() {
    if (waiting_) return FALSE;
    waiting_ = true;
    ::ResetEvent(refused_.get());
    ::PostMessageW(form_, request_, 0, 0);
    HANDLE refused = refused_.get();
    while (::MsgWaitForMultipleObjects(1, &refused, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG sent;
        ::PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    waiting_ = false;
    return FALSE;
}

}  // namespace palvex::win32
