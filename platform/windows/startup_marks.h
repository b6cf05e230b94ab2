// Start-up marks, for scripts/bench: in a build with PALVEX_STARTUP_MARKS
// defined, StartupMark(name) notes the performance counter at each step of the
// start (the program entered, its fonts made, its window laid out and created,
// the single-instance check, the window shown, its first paint), so that the
// bench can say which step costs what, beside the same marks in its reference
// program. The marks go into the shared memory named by the environment
// variable PALVEX_STARTUP_MARKS, which bench/wine/startup_timer.exe makes for
// each start; a step's first mark counts. Without it, or in any other build,
// StartupMark does nothing.
#pragma once

#include <windows.h>

namespace palvex::win32 {

// The shared memory's layout, as the start-up timer reads it.
struct StartupMarks {
    static constexpr int kCapacity = 32;
    struct Mark {
        char name[28];
        LONGLONG counter;  // QueryPerformanceCounter
    };
    volatile LONG count;
    Mark marks[kCapacity];
};

#if defined(PALVEX_STARTUP_MARKS)
inline void StartupMark(const char* name) noexcept {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    static StartupMarks* const marks = []() -> StartupMarks* {
        wchar_t mapping[128];
        const DWORD length =
            ::GetEnvironmentVariableW(L"PALVEX_STARTUP_MARKS", mapping, ARRAYSIZE(mapping));
        if (length == 0 || length >= ARRAYSIZE(mapping)) return nullptr;
        const HANDLE file = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, mapping);
        if (!file) return nullptr;
        return static_cast<StartupMarks*>(
            ::MapViewOfFile(file, FILE_MAP_WRITE, 0, 0, sizeof(StartupMarks)));
    }();
    if (!marks || marks->count >= StartupMarks::kCapacity) return;
    for (LONG i = 0; i < marks->count; ++i) {
        if (lstrcmpA(marks->marks[i].name, name) == 0) return;  // the first one counts
    }
    StartupMarks::Mark& mark = marks->marks[marks->count];
    lstrcpynA(mark.name, name, sizeof mark.name);
    mark.counter = now.QuadPart;
    marks->count = marks->count + 1;
}
#else
inline void StartupMark(const char*) noexcept {}
#endif

}  // namespace palvex::win32
