// What every stand-in game shares: its command line, its window class, its
// count of the left clicks it receives, and for the full-screen ones what
// they report to the driver (fullscreen_protocol.h).
//
//   --title TITLE                    the window's title (default "CrossFire")
//   --rect LEFT,TOP,WIDTH,HEIGHT     where it opens, in screen pixels
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"

namespace palvex::standin {

struct Placement {
    std::wstring title = L"CrossFire";
    RECT place{};  // left, top, width, height
};

// Reads the command line into placement, whose place is the default; false
// when a --rect cannot be read.
inline bool ReadCommandLine(Placement& placement) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool read = true;
    for (int i = 1; argv != nullptr && i + 1 < argc; ++i) {
        if (std::wcscmp(argv[i], L"--title") == 0) {
            placement.title = argv[++i];
        } else if (std::wcscmp(argv[i], L"--rect") == 0) {
            RECT asked{};
            if (std::swscanf(argv[++i], L"%ld,%ld,%ld,%ld", &asked.left, &asked.top, &asked.right,
                             &asked.bottom) != 4 ||
                asked.right <= 0 || asked.bottom <= 0) {
                read = false;
                break;
            }
            placement.place = asked;
        }
    }
    LocalFree(argv);
    return read;
}

// Whether the command line holds this switch, a word without a value
// (standin_d3d9's --no-device).
inline bool HasSwitch(const wchar_t* name) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool found = false;
    for (int i = 1; argv != nullptr && i < argc; ++i)
        found = found || std::wcscmp(argv[i], name) == 0;
    LocalFree(argv);
    return found;
}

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

// Registers the stand-in's window class: the arrow cursor, no background
// unless one is given.
inline void RegisterStandInClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name,
                                 HBRUSH background = nullptr) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

// What a full-screen stand-in reports to the driver, and the requests of
// fullscreen_protocol.h that every one of them answers alike.
struct FullScreenReport {
    ClickCounter clicks;
    FullScreenState state = FullScreenState::Starting;
    LRESULT framesSinceReset = 0;
    std::uint32_t firstFrameAfterReset = 0;
    LRESULT resets = 0;
    LRESULT failedResets = 0;
    bool failNextReset = false;  // kFailNextReset came: the next reset or re-entry fails

    // The answer to one of those requests; nothing for any other message.
    std::optional<LRESULT> Answer(UINT message, WPARAM wParam) {
        switch (message) {
            case kQueryClicks:
                return clicks.clicks;
            case kQueryLastClick:
                return clicks.lastClick;
            case kMakeBusy:
                Sleep(static_cast<DWORD>(wParam));
                return 0;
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

}  // namespace palvex::standin
