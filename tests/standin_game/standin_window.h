// The window that every stand-in game and the bench's reference programs
// open: its class (the arrow cursor, a background if given), the window
// procedure's shared part and the message loop. A stand-in's window also
// counts the left clicks it receives and answers the driver's requests of
// fullscreen_protocol.h: kQueryClicks, kQueryLastClick and kMakeBusy always,
// the others when it is a full-screen stand-in with a FullScreenReport.
// One window a program: the procedure keeps its Behaviour in one place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"

namespace palvex::standin {

// A press and release inside the window is one click received.
struct ClickCounter {
    int clicks = 0;
    bool buttonDown = false;
    LRESULT lastClick = -1;  // MAKELRESULT(x, y) on screen where the last one was released

    // For WM_LBUTTONDOWN and WM_LBUTTONUP: true when this one completed a click.
    bool OnButton(HWND window, UINT message, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN) {
            buttonDown = true;
            return false;
        }
        const bool clicked = buttonDown;
        if (clicked) {
            ++clicks;
            POINT where{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(window, &where);
            lastClick = MAKELRESULT(where.x, where.y);
        }
        buttonDown = false;
        return clicked;
    }
};

// What a full-screen stand-in reports to the driver, and the requests of
// fullscreen_protocol.h about it that every one of them answers alike.
struct FullScreenReport {
    FullScreenState state = FullScreenState::Starting;
    LRESULT framesSinceReset = 0;
    std::uint32_t firstFrameAfterReset = 0;
    LRESULT resets = 0;
    LRESULT failedResets = 0;
    bool failNextReset = false;  // kFailNextReset came: the next reset or re-entry fails

    // The answer to one of those requests; nothing for any other message.
    std::optional<LRESULT> Answer(UINT message) {
        switch (message) {
            case kQueryState:
                return static_cast<LRESULT>(state);
            case kQueryFramesSinceReset:
                return framesSinceReset;
            case kQueryFirstFrameAfterReset:
                return static_cast<LRESULT>(firstFrameAfterReset);
            case kQueryResets:
                return resets;
            case kQueryFailedResets:
                return failedResets;
            case kFailNextReset:
                failNextReset = true;
                return 0;
        }
        return std::nullopt;
    }
};

// What a program adds to the shared window procedure.
struct Behaviour {
    // Every message that the base does not answer itself, first; nothing lets
    // the base go on: WM_DESTROY ends the message loop, any other message goes
    // to DefWindowProcW.
    std::optional<LRESULT> (*message)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    // A stand-in game's clicks, counted and answered for; none for a window
    // that is no game (the bench's), whose button messages go to message.
    ClickCounter* clicks = nullptr;
    // After each WM_LBUTTONUP that clicks counted: whether it completed a click.
    void (*buttonUp)(HWND, bool clicked) = nullptr;
    FullScreenReport* report = nullptr;  // a full-screen stand-in's state
    // A window drawn with GDI (PaintText): paint handles its WM_PAINT, and it
    // is drawn again when its size or the display changes and after each
    // WM_LBUTTONUP, so that what it shows is current.
    void (*paint)(HWND) = nullptr;
};

inline Behaviour behaviour;

inline LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) noexcept {
    if (behaviour.clicks) {
        switch (message) {
            case kQueryClicks:
                return behaviour.clicks->clicks;
            case kQueryLastClick:
                return behaviour.clicks->lastClick;
            case kMakeBusy: {
                // A wait on an event, not on the queue: the thread takes no
                // message meanwhile, so Windows calls it hung after 5 s.
                static const HANDLE wake = CreateEventW(
                    nullptr, FALSE, FALSE,
                    (std::wstring(kWakeEventPrefix) + std::to_wstring(GetCurrentProcessId()))
                        .c_str());
                if (wake) {
                    WaitForSingleObject(wake, static_cast<DWORD>(wParam));
                } else {
                    Sleep(static_cast<DWORD>(wParam));
                }
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP: {
                const bool clicked = behaviour.clicks->OnButton(window, message, lParam);
                if (message == WM_LBUTTONUP && behaviour.buttonUp)
                    behaviour.buttonUp(window, clicked);
                if (message == WM_LBUTTONUP && behaviour.paint)
                    InvalidateRect(window, nullptr, TRUE);
                return 0;
            }
        }
    }
    if (behaviour.paint) {
        switch (message) {
            case WM_PAINT:
                behaviour.paint(window);
                return 0;
            case WM_SIZE:
            case WM_DISPLAYCHANGE:
                InvalidateRect(window, nullptr, TRUE);
                break;
        }
    }
    if (behaviour.report) {
        if (const auto answer = behaviour.report->Answer(message)) return *answer;
    }
    if (behaviour.message) {
        if (const auto answer = behaviour.message(window, message, wParam, lParam)) return *answer;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Where and how the window opens.
struct WindowSetup {
    const wchar_t* className;
    const wchar_t* title;
    DWORD style;
    RECT place;  // left, top, width, height
    HBRUSH background = nullptr;
};

// Registers the class and makes the window, not yet shown, with behaviour as
// its procedure's part; nullptr when either fails.
inline HWND OpenWindow(HINSTANCE instance, const WindowSetup& setup, const Behaviour& own) {
    behaviour = own;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StandInProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = setup.background;
    windowClass.lpszClassName = setup.className;
    if (!RegisterClassW(&windowClass)) return nullptr;
    return CreateWindowExW(0, setup.className, setup.title, setup.style, setup.place.left,
                           setup.place.top, setup.place.right, setup.place.bottom, nullptr, nullptr,
                           instance, nullptr);
}

// WM_PAINT of a window drawn with GDI: the client area in background, and
// text over it in white, each line centred, the whole in the middle.
inline void PaintText(HWND window, COLORREF background, const std::wstring& text) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT box = client;
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_CALCRECT);
    const int textHeight = box.bottom - box.top;
    box = client;
    box.top = (client.bottom - textHeight) / 2;
    DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER);
    EndPaint(window, &paint);
}

// Reads and handles messages until WM_QUIT.
inline int RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace palvex::standin
