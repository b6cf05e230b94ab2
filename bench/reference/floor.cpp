// The floor: what any program with the tool's window and timers costs under
// Wine, its ticks doing nothing.
#include "bench/reference/reference_window.h"

void bench_reference::OnTick(HWND, UINT_PTR) {}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return bench_reference::Run(instance, L"PalvexBenchFloor");
}
