// A hook of the tests' own that Windows loads into the thread of the program
// whose F9 poll the reaction scenarios time: PalvexCF.exe or the reaction
// limit, both of which poll F9 in Timer1 (id 1) of their PalvexCF_Form1
// window. It marks the Timer1 tick that first sees F9 down, so that a
// reaction can be timed from that tick instead of from the key-down, without
// the wait for the next poll (0 to 100 ms), and in the same way for both.
//
// PalvexTickHook (WH_GETMESSAGE) reads the performance counter when the thread
// takes a Timer1 WM_TIMER of that window from its queue: the tick's start. At
// the first one it also wraps the program's own import of GetAsyncKeyState
// (the slot in its import table that its calls go through): the wrapper makes
// the real call and, when it finds F9 down inside a Timer1 tick, notes that
// tick's start and the moment of the reading in the shared TickMarkLog
// (tick_marks.h), once a tick. The program's code is not changed: only the
// hook and its wrapper run besides it, the same in both programs.
#include <windows.h>

#include "tests/wine/import_slot.h"
#include "tests/wine/tick_marks.h"

namespace {

using palvex_driver::kTickMarksName;
using palvex_driver::TickMarkLog;

constexpr UINT_PTR kTimer1 = 1;

using KeyStateFunction = SHORT(WINAPI*)(int);
KeyStateFunction realGetAsyncKeyState = nullptr;

TickMarkLog* logged = nullptr;
HWND form = nullptr;
bool inTick = false;
bool notedThisTick = false;
LONGLONG tickStart = 0;

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

bool IsFormWindow(HWND window) {
    if (form) return window == form;
    wchar_t name[32] = {};
    if (!window || !GetClassNameW(window, name, 32) || lstrcmpW(name, L"PalvexCF_Form1") != 0)
        return false;
    form = window;
    return true;
}

SHORT WINAPI WrappedGetAsyncKeyState(int key) {
    const SHORT state = realGetAsyncKeyState(key);
    if (key == VK_F9 && state < 0 && inTick && !notedThisTick && logged) {
        notedThisTick = true;
        const LONG index = logged->count;
        logged->marks[index % TickMarkLog::kTickMarkSlots] = {tickStart, Now()};
        MemoryBarrier();
        InterlockedExchange(&logged->count, index + 1);
    }
    return state;
}

// Points the program's import of user32's GetAsyncKeyState at the wrapper.
bool WrapKeyStateImport() {
    realGetAsyncKeyState = reinterpret_cast<KeyStateFunction>(palvex_driver::RedirectImport(
        "user32.dll", "GetAsyncKeyState", reinterpret_cast<void*>(&WrappedGetAsyncKeyState)));
    return realGetAsyncKeyState != nullptr;
}

// At the first tick: the shared log, and the wrapper in place.
void SetUp() {
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kTickMarksName);
    if (!mapping) return;
    logged = static_cast<TickMarkLog*>(
        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(TickMarkLog)));
    if (!logged) return;
    InterlockedExchange(&logged->wrapped, WrapKeyStateImport() ? 1 : -1);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PalvexTickHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG& message = *reinterpret_cast<const MSG*>(lParam);
        inTick =
            message.message == WM_TIMER && message.wParam == kTimer1 && IsFormWindow(message.hwnd);
        if (inTick) {
            tickStart = Now();
            notedThisTick = false;
            if (!logged) SetUp();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
