// A stand-in for a Direct3D 11 game in exclusive full screen through a DXGI
// swap chain: one top-level window titled "CrossFire" (or --title) that enters
// full screen at 800 x 600, clears and presents frames, leaves full screen when
// it loses the foreground and enters it again when it comes back, as DXGI
// documents it. It answers the driver's messages (fullscreen_protocol.h) and
// counts the left clicks it receives as standin_game.exe does.
//
//   standin_dxgi.exe [--title TITLE] [--rect LEFT,TOP,WIDTH,HEIGHT] [--leave-when-inactive]
//
// --rect is where the window opens before it goes full screen, by default its
// full-screen rectangle, 0,0 800 x 600: Wine's DXGI moves the window there when
// it enters full screen, and a window that opens there never moves from under
// the cursor (standin_game.cpp says why that matters).
//
// How it runs:
//  - Starting: the window opens windowed; D3D11CreateDeviceAndSwapChain makes a
//    windowed swap chain with 800 x 600 buffers; ResizeTarget asks for the
//    800 x 600 mode and SetFullscreenState(TRUE) enters it (Running).
//  - Running: each turn of the loop clears the back buffer and presents it.
//    When Present returns DXGI_STATUS_OCCLUDED, or GetFullscreenState says the
//    swap chain is no longer full screen (DXGI takes it out when the window
//    loses the foreground), the game is Lost and stops presenting.
//  - Once it is Lost, active (WM_ACTIVATEAPP) and no longer minimized, it
//    calls SetFullscreenState(TRUE) again: a re-entry, counted in
//    kQueryResets; frames and the time of the first one count from there.
//    WM_SIZE makes it call ResizeBuffers before the next frame.
//  - kFailNextReset makes the next re-entry fail once without asking DXGI
//    (ResetFailed, counted in kQueryFailedResets); it tries again kRetryMs
//    later, as it does when DXGI itself refuses.
//
// What Wine 8.0 does differs from what DXGI documents for Windows, where a
// swap chain leaves full screen (and the desktop gets its mode back) when its
// window loses the foreground: Wine keeps the swap chain in full screen, at
// 800 x 600, through WM_ACTIVATEAPP(FALSE) and a minimize alike
// (GetFullscreenState stays TRUE, the mode is not touched); only Present
// answers DXGI_STATUS_OCCLUDED while the window is minimized, which makes the
// game Lost here. The re-entry then asks for a full screen it already has,
// and Wine answers S_OK. kQuerySwapChainFullScreen lets the driver see this.
//
// --leave-when-inactive produces what DXGI does on Windows when the window,
// shown, loses the foreground: the game calls SetFullscreenState(FALSE)
// itself, which gives the desktop its mode back and takes the window out of
// the topmost band that Wine puts a full-screen swap chain's window in (where
// it would cover the window that took the foreground, and a question that
// window asks). The game is then Lost, and re-enters when it comes back.
//
// Each change of state is written to stderr with the FullScreenNowMs time (the
// Wine tests keep it in the scenario's log).
#include <d3d11.h>
#include <dxgi.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/standin_game/standin_support.h"

namespace {

using namespace palvex::standin;

constexpr wchar_t kClassName[] = L"PalvexStandInDxgi";
constexpr UINT kWidth = 800, kHeight = 600;
constexpr DWORD kFrameMs = 15;   // a frame every 15 ms or so, not a busy loop
constexpr DWORD kRetryMs = 500;  // a failed or refused re-entry is tried again after this

struct Game : FullScreenReport {
    ClickCounter clicks;
    HWND window = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11RenderTargetView* target = nullptr;

    bool active = false;             // between WM_ACTIVATEAPP TRUE and FALSE
    bool leaveWhenInactive = false;  // --leave-when-inactive
    bool resizePending = false;      // WM_SIZE came: ResizeBuffers before the next frame
    DWORD nextAttemptAt = 0;         // GetTickCount before which no re-entry is tried
};
Game game;

void Trace(const char* what, HRESULT result = S_OK) {
    std::fprintf(stderr, "standin_dxgi %u: %s (hr 0x%08lx)\n", FullScreenNowMs(), what,
                 static_cast<unsigned long>(result));
    std::fflush(stderr);
}

void SetState(FullScreenState state, HRESULT result = S_OK) {
    if (state == game.state) return;
    game.state = state;
    Trace(StateName(state), result);
}

bool CreateTarget() {
    ID3D11Texture2D* buffer = nullptr;
    HRESULT result =
        game.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&buffer));
    if (SUCCEEDED(result)) {
        result = game.device->CreateRenderTargetView(buffer, nullptr, &game.target);
        buffer->Release();
    }
    if (FAILED(result)) Trace("no render target", result);
    return SUCCEEDED(result);
}

void ReleaseTarget() {
    if (game.context) game.context->OMSetRenderTargets(0, nullptr, nullptr);
    if (game.target) game.target->Release();
    game.target = nullptr;
}

// ResizeBuffers after WM_SIZE, as DXGI asks: no view of the old buffers may
// be left.
void ResizeBuffers() {
    game.resizePending = false;
    ReleaseTarget();
    const HRESULT result = game.swapChain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN,
                                                         DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH);
    if (FAILED(result)) Trace("ResizeBuffers failed", result);
    CreateTarget();
}

DXGI_MODE_DESC GameMode() {
    DXGI_MODE_DESC mode{};
    mode.Width = kWidth;
    mode.Height = kHeight;
    mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    return mode;
}

bool InFullScreen() {
    BOOL fullScreen = FALSE;
    return SUCCEEDED(game.swapChain->GetFullscreenState(&fullScreen, nullptr)) && fullScreen;
}

// SetFullscreenState(TRUE) at 800 x 600; the first time, or a re-entry.
void EnterFullScreen() {
    const bool reentry = game.state != FullScreenState::Starting;
    game.nextAttemptAt = GetTickCount() + kRetryMs;
    if (reentry && game.failNextReset) {
        game.failNextReset = false;
        ++game.failedResets;
        SetState(FullScreenState::ResetFailed);
        return;
    }
    const DXGI_MODE_DESC mode = GameMode();
    game.swapChain->ResizeTarget(&mode);
    const HRESULT result = game.swapChain->SetFullscreenState(TRUE, nullptr);
    if (FAILED(result) || !InFullScreen()) {
        Trace("SetFullscreenState(TRUE) did not enter full screen", result);
        if (reentry) {
            ++game.failedResets;
            SetState(FullScreenState::ResetFailed, result);
        }
        return;
    }
    if (reentry) ++game.resets;
    game.framesSinceReset = 0;
    game.firstFrameAfterReset = 0;
    SetState(FullScreenState::Running, result);
}

void Render() {
    if (game.resizePending) ResizeBuffers();
    if (!game.target) return;
    // A colour for each re-entry, so that a screenshot tells them apart.
    const float shade = static_cast<float>(game.resets % 4) / 4.0f;
    const float colour[4] = {0.1f, 0.3f + shade * 0.5f, 0.2f, 1.0f};
    game.context->OMSetRenderTargets(1, &game.target, nullptr);
    game.context->ClearRenderTargetView(game.target, colour);
    const HRESULT result = game.swapChain->Present(0, 0);
    if (result == DXGI_STATUS_OCCLUDED) {
        Trace(InFullScreen() ? "occluded, still full screen" : "occluded, out of full screen");
        SetState(FullScreenState::Lost, result);
        game.nextAttemptAt = GetTickCount();
        return;
    }
    if (FAILED(result)) {
        Trace("Present failed", result);
        return;
    }
    if (!InFullScreen()) {
        SetState(FullScreenState::Lost, result);
        game.nextAttemptAt = GetTickCount();
        return;
    }
    if (game.framesSinceReset++ == 0) {
        game.firstFrameAfterReset = FullScreenNowMs();
        Trace("first frame");
    }
}

void TraceClick(HWND, bool clicked) {
    if (clicked) Trace("click");
}

std::optional<LRESULT> OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATEAPP:
            game.active = wParam != FALSE;
            Trace(game.active ? "WM_ACTIVATEAPP TRUE" : "WM_ACTIVATEAPP FALSE");
            // Try at once when it comes back.
            if (game.active) game.nextAttemptAt = GetTickCount();
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) game.resizePending = true;
            break;
        case WM_DISPLAYCHANGE:
            Trace(LOWORD(lParam) == kWidth ? "WM_DISPLAYCHANGE to 800x600"
                                           : "WM_DISPLAYCHANGE to another size");
            break;
        case kQuerySwapChainFullScreen:
            return game.swapChain && InFullScreen() ? 1 : 0;
        case WM_PAINT:
            ValidateRect(window, nullptr);
            return 0;
    }
    return std::nullopt;
}

bool CreateSwapChain() {
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc = GameMode();
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = game.window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    const HRESULT result = D3D11CreateDeviceAndSwapChain(
        nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &desc,
        &game.swapChain, &game.device, nullptr, &game.context);
    if (FAILED(result)) {
        Trace("D3D11CreateDeviceAndSwapChain failed", result);
        return false;
    }
    return CreateTarget();
}

void Release() {
    // DXGI wants a swap chain out of full screen before it is released.
    if (game.swapChain) game.swapChain->SetFullscreenState(FALSE, nullptr);
    ReleaseTarget();
    if (game.swapChain) game.swapChain->Release();
    if (game.context) game.context->Release();
    if (game.device) game.device->Release();
}

// One turn of the loop: Running presents a frame; Lost or ResetFailed tries
// the re-entry when the window is active and shown and the time has come.
void Turn() {
    switch (game.state) {
        case FullScreenState::Running:
            if (game.leaveWhenInactive && !game.active && !IsIconic(game.window) &&
                InFullScreen()) {
                const HRESULT result = game.swapChain->SetFullscreenState(FALSE, nullptr);
                Trace("inactive: left full screen", result);
                SetState(FullScreenState::Lost, result);
                game.nextAttemptAt = GetTickCount();
                return;
            }
            Render();
            return;
        case FullScreenState::Starting:  // the first entry failed: try again
        case FullScreenState::Lost:
        case FullScreenState::ResetFailed:
            if (game.active && !IsIconic(game.window) &&
                static_cast<LONG>(GetTickCount() - game.nextAttemptAt) >= 0) {
                EnterFullScreen();
            }
            return;
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Placement placement;
    placement.place = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    if (!ReadCommandLine(placement)) return 2;
    game.leaveWhenInactive = HasSwitch(L"--leave-when-inactive");

    game.window = OpenWindow(
        instance, {kClassName, placement.title.c_str(), WS_OVERLAPPEDWINDOW, placement.place},
        {OnMessage, &game.clicks, TraceClick, &game});
    if (game.window == nullptr) return 1;
    ShowWindow(game.window, SW_SHOWNORMAL);
    if (!CreateSwapChain()) {
        Release();
        return 3;
    }
    EnterFullScreen();
    if (game.state != FullScreenState::Running) Trace("no full screen at start");

    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                Release();
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const bool running = game.state == FullScreenState::Running;
        Turn();
        // Right after a re-entry the next frame is due at once, as a game's
        // loop draws it; the frame pace holds between frames.
        if (!running && game.state == FullScreenState::Running) continue;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kFrameMs, QS_ALLINPUT);
    }
}
