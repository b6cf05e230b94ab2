// What the test driver may ask of a full-screen stand-in game (standin_d3d9,
// standin_dxgi, standin_modeset), by SendMessage to its top-level window
// titled "CrossFire". The first three messages mean what they mean for the GDI
// stand-in (standin_game.cpp), so the driver's click checks work on either.
//
// Times are milliseconds of QueryPerformanceCounter, which every process of
// the machine (and of one Wine session) reads from the same clock: the driver
// compares them with its own readings of it (FullScreenNowMs).
#pragma once

#include <windows.h>

#include <cstdint>

namespace palvex::standin {

constexpr UINT kQueryClicks = WM_APP + 1;     // -> left clicks received
constexpr UINT kQueryLastClick = WM_APP + 2;  // -> MAKELRESULT(x, y) on screen, or -1
constexpr UINT kMakeBusy = WM_APP + 3;        // post, wParam = ms: the window thread sleeps
// A window thread busy after kMakeBusy wakes early when the event named this,
// followed by its process id in decimal, is set (OpenEventW, SetEvent).
constexpr wchar_t kWakeEventPrefix[] = L"PalvexStandInWake-";

constexpr UINT kQueryState = WM_APP + 10;  // -> a FullScreenState
// Frames presented (Present / Present1 / a paint of the mode-setter's window)
// since the last successful reset or re-entry into full screen.
constexpr UINT kQueryFramesSinceReset = WM_APP + 11;
// The time of the first frame presented after the last successful reset or
// re-entry, as FullScreenNowMs would have read it then (low 32 bits), or 0
// while none has been presented since.
constexpr UINT kQueryFirstFrameAfterReset = WM_APP + 12;
constexpr UINT kQueryResets = WM_APP + 13;        // -> successful resets or re-entries so far
constexpr UINT kFailNextReset = WM_APP + 14;      // post: the next reset or re-entry fails, once
constexpr UINT kQueryFailedResets = WM_APP + 15;  // -> resets or re-entries that failed so far
// standin_dxgi only: -> 1 while GetFullscreenState says its swap chain is in
// full screen, else 0 (Wine's DXGI keeps it there when the window is hidden).
constexpr UINT kQuerySwapChainFullScreen = WM_APP + 16;
// standin_d3d9 only: post, wParam = ms: the next reset sleeps that long first,
// without reading its messages, as a reset that hangs in the driver does.
constexpr UINT kHangNextReset = WM_APP + 17;
// The window property that standin_d3d9 sets for as long as such a reset
// sleeps: GetPropW reads it from another process without a message.
constexpr wchar_t kResetHangingProp[] = L"PalvexResetHanging";
// standin_d3d9 only: -> how often its window went from minimized to shown
// (each show after the start), and from shown to minimized (each minimize),
// as WM_SIZE reports inside the ShowWindow or CloseWindow that does it.
constexpr UINT kQueryShows = WM_APP + 18;
constexpr UINT kQueryMinimizes = WM_APP + 19;
// standin_d3d9 only: -> of the minimizes, those that came while a click was
// under way: its button-down read and its button-up not, or a button message
// still queued. Wine's server hands a queued mouse message to the window under
// its point only when the thread reads it, and drops it when that window
// belongs to another process by then: a click that the game has not read
// when it is minimized never reaches it, wholly or in part.
constexpr UINT kQueryClicksCutShort = WM_APP + 20;
// standin_game only: wParam SIZE_MINIMIZED or SIZE_MAXIMIZED -> when its window
// was last told so (WM_SIZE), as NowUs32 read it then, or 0 before any.
constexpr UINT kQuerySizedAt = WM_APP + 21;

enum class FullScreenState : LRESULT {
    Starting = 0,     // no device (or swap chain, or mode) yet
    Running = 1,      // in exclusive full screen, presenting frames
    Lost = 2,         // device lost / out of full screen / mode given back
    ResetFailed = 3,  // the last reset or re-entry failed; it tries again later
};

// The state's name, as the stand-ins trace it.
inline const char* StateName(FullScreenState state) {
    switch (state) {
        case FullScreenState::Starting:
            return "Starting";
        case FullScreenState::Running:
            return "Running";
        case FullScreenState::Lost:
            return "Lost";
        case FullScreenState::ResetFailed:
            return "ResetFailed";
    }
    return "?";
}

// Milliseconds of QueryPerformanceCounter, with their fraction: for
// measuring a span inside one process.
inline double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

// Microseconds of QueryPerformanceCounter, their low 32 bits (they wrap after
// 71 minutes): a moment that another process compares with its own reading.
inline std::uint32_t NowUs32() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint32_t>(now.QuadPart * 1000000 / frequency.QuadPart);
}

inline std::uint32_t FullScreenNowMs() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint32_t>(now.QuadPart * 1000 / frequency.QuadPart);
}

}  // namespace palvex::standin
