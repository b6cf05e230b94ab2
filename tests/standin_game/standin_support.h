// What every stand-in game shares: its command line and its count of the left
// clicks it receives.
//
//   --title TITLE                    the window's title (default "CrossFire")
//   --rect LEFT,TOP,WIDTH,HEIGHT     where it opens, in screen pixels
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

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

}  // namespace palvex::standin
