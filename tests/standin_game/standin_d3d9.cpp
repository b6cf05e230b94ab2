// A stand-in for a Direct3D 9 game in exclusive full screen: one top-level
// pop-up window titled "CrossFire" (or --title) and a device on it with
// Windowed = FALSE at 800 x 600, drawn by a render loop as games draw.
//
//   standin_d3d9.exe [--title TITLE] [--rect LEFT,TOP,WIDTH,HEIGHT] [--no-device]
//
// With --no-device it opens its window and never creates the device: a game
// still loading, or one whose device creation failed and that waits. Its state
// stays Starting and the display keeps its mode.
//
// The window opens at --rect, by default over the whole screen, where the
// cursor already is (see standin_game.cpp for why a window never moves from
// under it); the device then switches the display to 800 x 600.
//
// The loop handles a lost device as games do: Present answers
// D3DERR_DEVICELOST once the window has lost the foreground (the runtime
// minimizes the window and gives the desktop its mode back), so drawing stops
// and the state is Lost; TestCooperativeLevel answers D3DERR_DEVICENOTRESET
// once it is back, and the device is Reset with the present parameters it was
// created with. The frames presented since that reset and the time of the
// first one are what the player sees come back.
//
// It answers the messages of fullscreen_protocol.h: clicks as standin_game
// counts them (a WM_LBUTTONDOWN and a WM_LBUTTONUP inside the window), its
// state, frames, resets, kMakeBusy (the window thread sleeps) and
// kFailNextReset: the next Reset is called with a back-buffer count that no
// device takes, so that it fails as a real Reset fails (D3DERR_INVALIDCALL);
// the state is ResetFailed and the loop tries again kRetryAfterFailureMs later.
// kHangNextReset: the next reset first sleeps for the given time without
// reading a message, as a game does whose reset hangs in the driver; the
// window has the property kResetHangingProp meanwhile. It counts its shows
// and minimizes, and the minimizes that cut a click short (kQueryClicksCutShort).
//
// The colour shows the state: green until the first reset, then blue, with a
// white bar that moves with every frame; nothing is drawn while the device is
// lost.
#include <d3d9.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/standin_game/standin_support.h"

namespace {

using namespace palvex::standin;

constexpr wchar_t kClassName[] = L"PalvexStandInD3D9";
constexpr UINT kWidth = 800, kHeight = 600;
constexpr DWORD kFrameMs = 15;     // about 60 frames a second, not a busy loop
constexpr DWORD kLostPollMs = 20;  // how often a lost device is asked again
constexpr DWORD kRetryAfterFailureMs = 500;

struct Game : FullScreenReport {
    ClickCounter clicks;
    DWORD hangNextResetMs = 0;  // kHangNextReset: the next reset sleeps this long first
    bool minimized = false;
    LRESULT shows = 0, minimizes = 0, clicksCutShort = 0;
};
Game game;

// What the loop does, with the FullScreenNowMs time, to stderr (the Wine
// tests keep it in the scenario's log).
void Trace(const char* what) {
    std::fprintf(stderr, "standin_d3d9 %u: %s\n", FullScreenNowMs(), what);
    std::fflush(stderr);
}

std::optional<LRESULT> OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case kHangNextReset:
            game.hangNextResetMs = static_cast<DWORD>(wParam);
            return 0;
        case kQueryShows:
            return game.shows;
        case kQueryMinimizes:
            return game.minimizes;
        case kQueryClicksCutShort:
            return game.clicksCutShort;
        case WM_SIZE:
            if ((wParam == SIZE_MINIMIZED) != game.minimized) {
                game.minimized = wParam == SIZE_MINIMIZED;
                if (game.minimized) {
                    ++game.minimizes;
                    // A click under way now is lost: Wine drops what is still queued.
                    const bool queued =
                        (HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) & QS_MOUSEBUTTON) != 0;
                    if (queued || game.clicks.buttonDown) {
                        ++game.clicksCutShort;
                        Trace("minimized with a click under way");
                    }
                } else {
                    ++game.shows;
                }
            }
            break;
        case WM_SETCURSOR:
            // The device hides no cursor of ours: the arrow stays, as on the desktop.
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            return TRUE;
        case WM_ACTIVATEAPP:
            Trace(wParam ? "activated" : "deactivated");
            break;
    }
    return std::nullopt;
}

// One frame: the state's colour, a bar that moves, Present. Returns Present's answer.
HRESULT DrawFrame(IDirect3DDevice9* device, LRESULT frame) {
    const D3DCOLOR background =
        game.resets == 0 ? D3DCOLOR_XRGB(0, 128, 48) : D3DCOLOR_XRGB(0, 64, 160);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    const LONG x = static_cast<LONG>(frame % (kWidth / 10)) * 10;
    const D3DRECT bar{x, kHeight / 2 - 20, x + 40, kHeight / 2 + 20};
    device->Clear(1, &bar, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 255, 255), 1.0f, 0);
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Waits up to timeoutMs for a message, then handles every one that came.
// Returns false once WM_QUIT has come.
bool PumpFor(DWORD timeoutMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

// Resets the device as a game does once it may: with the parameters it was
// created with, or, when the driver asked for a failure, with ones no device
// takes.
void TryReset(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& created) {
    D3DPRESENT_PARAMETERS parameters = created;
    if (game.hangNextResetMs > 0) {
        SetPropW(created.hDeviceWindow, kResetHangingProp, reinterpret_cast<HANDLE>(1));
        Trace("the reset hangs");
        Sleep(game.hangNextResetMs);
        RemovePropW(created.hDeviceWindow, kResetHangingProp);
        Trace("the hang is over");
        game.hangNextResetMs = 0;
    }
    if (game.failNextReset) {
        game.failNextReset = false;
        parameters.BackBufferCount = D3DPRESENT_BACK_BUFFERS_MAX + 1;
    }
    if (SUCCEEDED(device->Reset(&parameters))) {
        ++game.resets;
        game.framesSinceReset = 0;
        game.firstFrameAfterReset = 0;
        game.state = FullScreenState::Running;
        Trace("reset");
    } else {
        ++game.failedResets;
        game.state = FullScreenState::ResetFailed;
        Trace("the reset failed");
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Placement placement;
    placement.place = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!ReadCommandLine(placement)) return 2;

    HWND window = OpenWindow(instance,
                             {kClassName, placement.title.c_str(), WS_POPUP, placement.place,
                              static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))},
                             {OnMessage, &game.clicks, nullptr, &game});
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    if (palvex::standin::HasSwitch(L"--no-device")) {
        while (PumpFor(INFINITE)) {
        }
        return 0;
    }

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr) return 3;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = FALSE;
    parameters.FullScreen_RefreshRateInHz = 0;  // the mode's default
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device))) {
        d3d->Release();
        return 4;
    }
    game.state = FullScreenState::Running;

    ULONGLONG retryAt = 0;
    // Right after a reset the next frame is due at once, as a game's loop
    // draws it; the frame pace holds between frames.
    bool frameDue = false;
    for (;;) {
        const bool drawing = game.state == FullScreenState::Running;
        if (!PumpFor(frameDue ? 0 : drawing ? kFrameMs : kLostPollMs)) break;
        frameDue = false;
        if (game.state == FullScreenState::Running) {
            const HRESULT presented = DrawFrame(device, game.framesSinceReset);
            if (presented == D3DERR_DEVICELOST) {
                game.state = FullScreenState::Lost;
                Trace("lost");
            } else if (SUCCEEDED(presented)) {
                if (game.framesSinceReset++ == 0 && game.resets > 0)
                    game.firstFrameAfterReset = FullScreenNowMs();
            }
            continue;
        }
        if (game.state == FullScreenState::ResetFailed && GetTickCount64() < retryAt) continue;
        const HRESULT cooperative = device->TestCooperativeLevel();
        if (cooperative == D3DERR_DEVICENOTRESET) {
            TryReset(device, parameters);
            frameDue = game.state == FullScreenState::Running;
            if (game.state == FullScreenState::ResetFailed)
                retryAt = GetTickCount64() + kRetryAfterFailureMs;
        } else if (SUCCEEDED(cooperative) && game.state == FullScreenState::Lost) {
            game.state = FullScreenState::Running;  // came back without needing a reset
        }
    }
    device->Release();
    d3d->Release();
    return 0;
}
