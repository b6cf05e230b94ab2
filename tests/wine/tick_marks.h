// The Timer1 ticks that saw F9 down, as the tests' tick hook (tick_hook.cpp)
// notes them inside the program whose F9 poll is timed (PalvexCF.exe or the
// reaction limit), in memory shared with the driver. Times are raw
// QueryPerformanceCounter readings: every process of one Wine session (and of
// one Windows machine) reads the same counter, so the driver compares them
// with its own.
#pragma once

#include <windows.h>

namespace palvex_driver {

// The shared memory's name; the driver creates it before it hooks a program.
inline constexpr wchar_t kTickMarksName[] = L"PalvexTest_TickMarks";

struct TickMark {
    LONGLONG tickStart;  // when the thread took the Timer1 WM_TIMER from its queue
    LONGLONG keyRead;    // when that tick's GetAsyncKeyState(VK_F9) returned, down
};

struct TickMarkLog {
    // 0 until the hook has seen the program's first Timer1 tick; then 1 when
    // it wraps the program's GetAsyncKeyState import, -1 when it finds none.
    volatile LONG wrapped;
    // Marks written so far; mark i is at marks[i % kTickMarkSlots].
    volatile LONG count;
    static constexpr LONG kTickMarkSlots = 64;
    TickMark marks[kTickMarkSlots];
};

}  // namespace palvex_driver
