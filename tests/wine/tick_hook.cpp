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

// Points the main module's import of user32's GetAsyncKeyState at the wrapper.
bool WrapKeyStateImport() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return false;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name; ++dll) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + dll->Name), "user32.dll") != 0) continue;
        const DWORD namesAt = dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), "GetAsyncKeyState") != 0)
                continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection)) {
                return false;
            }
            realGetAsyncKeyState = reinterpret_cast<KeyStateFunction>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&WrappedGetAsyncKeyState);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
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
