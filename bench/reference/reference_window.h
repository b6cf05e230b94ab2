// The skeleton that the reference programs share: one top-level window and
// the tool's five timers, with the tool's intervals and enabled states at
// start. What a tick does is the program's own OnTick; a program that draws
// passes a Look (the labels program), the others none. In a build with start-up
// marks, each notes the steps that the tool notes too
// (platform/windows/startup_marks.h).
#pragma once

#include <windows.h>

#include <optional>

#include "platform/windows/startup_marks.h"
#include "tests/standin_game/standin_window.h"

namespace bench_reference {

struct TimerStart {
    UINT_PTR id;
    UINT intervalMs;
    bool enabled;
};

// As the tool starts them: Timer1 polls F9, Timer2 waits for a delayed click,
// Timer3 centres the window, Timer4 and Timer5 watch for the game.
inline constexpr TimerStart kTimers[] = {
    {1, 100, true}, {2, 500, false}, {3, 60000, true}, {4, 1000, true}, {5, 1000, true},
};

// What a drawing program's window looks like: its title, client size in
// pixels, background and what WM_PAINT draws over the background.
struct Look {
    const wchar_t* title;
    int clientWidth;
    int clientHeight;
    HBRUSH background;
    void (*paint)(HDC dc);
};

// Defined by each program: what its window does on WM_TIMER.
void OnTick(HWND window, UINT_PTR timer);

inline const Look* look = nullptr;

inline std::optional<LRESULT> OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_TIMER:
            OnTick(window, wParam);
            return 0;
        case WM_PAINT:
            if (!look) break;
            {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                look->paint(dc);
                EndPaint(window, &paint);
            }
            palvex::win32::StartupMark("first paint");
            return 0;
    }
    return std::nullopt;
}

inline int Run(HINSTANCE instance, const wchar_t* name, const Look* drawn = nullptr) {
    look = drawn;
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    int width = 420, height = 260;
    if (look) {
        RECT outer{0, 0, look->clientWidth, look->clientHeight};
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
    }
    // The stand-in games' window (tests/standin_game/standin_window.h), without
    // their click count: no game.
    HWND window = palvex::standin::OpenWindow(
        instance,
        {name,
         look ? look->title : name,
         style,
         {CW_USEDEFAULT, CW_USEDEFAULT, width, height},
         look ? look->background : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
        {OnMessage});
    if (!window) return 1;
    palvex::win32::StartupMark("form created");
    for (const TimerStart& timer : kTimers) {
        if (timer.enabled && !SetTimer(window, timer.id, timer.intervalMs, nullptr)) return 1;
    }
    palvex::win32::StartupMark("window built");
    ShowWindow(window, SW_SHOWNORMAL);
    palvex::win32::StartupMark("visible");
    palvex::win32::StartupMark("shown");
    return palvex::standin::RunMessageLoop();
}

}  // namespace bench_reference
