// What every stand-in game shares: its command line, and its window
// (standin_window.h), which counts the left clicks it receives and for the
// full-screen ones answers what they report to the driver (fullscreen_protocol.h).
//
//   --title TITLE                    the window's title (default "CrossFire")
//   --rect LEFT,TOP,WIDTH,HEIGHT     where it opens, in screen pixels
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

#include "tests/standin_game/standin_window.h"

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

}  // namespace palvex::standin
