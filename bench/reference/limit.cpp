// The limit: the floor plus exactly the system calls that the tool's ticks
// make while no game window exists. Timer1 looks for the game and reads F9;
// Timer4 looks for the game; Timer5 looks once and, finding none, stops (the
// tool's watcher then leaves Timer4 running).
#include "bench/reference/reference_window.h"

void bench_reference::OnTick(HWND window, UINT_PTR timer) {
    switch (timer) {
        case 1:
            FindWindowA(nullptr, "CrossFire");
            GetAsyncKeyState(VK_F9);
            break;
        case 4:
            FindWindowA(nullptr, "CrossFire");
            break;
        case 5:
            if (!FindWindowA(nullptr, "CrossFire")) KillTimer(window, 5);
            break;
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return bench_reference::Run(instance, L"PalvexBenchLimit");
}
