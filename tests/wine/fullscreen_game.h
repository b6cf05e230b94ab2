// One copy of a full-screen stand-in game (tests/standin_game/standin_KIND.exe,
// beside PalvexCF.exe in the Windows build), asked what it sees through the
// messages of tests/standin_game/fullscreen_protocol.h. Terminated when
// destroyed, and by the watchdog with every process the driver started.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "tests/standin_game/fullscreen_protocol.h"
#include "tests/wine/driver_support.h"

namespace palvex_driver {

using palvex::standin::FullScreenState;

// "starting", "running", "lost", "reset failed", or "no answer".
std::string ToString(FullScreenState state);

class FullScreenGame {
public:
    // kind names the exe: L"d3d9" is standin_d3d9.exe; arguments follow its
    // path on the command line.
    explicit FullScreenGame(std::wstring kind, std::wstring arguments = {})
        : kind_(std::move(kind)), arguments_(std::move(arguments)) {}
    FullScreenGame(const FullScreenGame&) = delete;
    FullScreenGame& operator=(const FullScreenGame&) = delete;

    // Starts the copy beside toolExe (titled "CrossFire", over the whole
    // screen) and waits up to timeoutMs for its window to show and its device
    // to be in the state until: Running, or Starting for one that makes none.
    // A copy started before by this object is ended first.
    bool Start(const std::wstring& toolExe, DWORD timeoutMs, std::string& error,
               FullScreenState until = FullScreenState::Running);
    // Closes its window as the player would, without waiting for the process.
    bool PostClose();
    bool HasExited() const { return process_.HasExited(); }
    void Terminate();

    HWND window() const { return window_; }
    const std::wstring& kind() const { return kind_; }
    std::string name() const { return Narrow(kind_); }

    // As StandInGame's: -1 or false when it does not answer within 3 s.
    int Clicks() const;
    bool LastClick(POINT& where) const;

    // Its state; Starting also when it does not answer (answered is false then).
    FullScreenState State(bool* answered = nullptr) const;
    std::string StateName() const;
    int FramesSinceReset() const;  // -1 when it does not answer
    int Resets() const;            // -1 when it does not answer
    int FailedResets() const;      // -1 when it does not answer
    // standin_dxgi: 1 while its swap chain is in full screen, 0 when not; -1
    // when it does not answer.
    int SwapChainFullScreen() const;
    // The FullScreenNowMs of its first frame after the last reset; false while
    // none has been presented since (or it does not answer).
    bool FirstFrameAfterReset(std::uint32_t& at) const;

    // standin_d3d9: its shows and minimizes, and the minimizes that cut a
    // click short, which Wine then drops; -1 when it does not answer.
    int Shows() const;
    int Minimizes() const;
    int ClicksCutShort() const;

    bool FailNextReset() const;                    // posted
    bool HangNextReset(DWORD milliseconds) const;  // posted, standin_d3d9 only
    // Whether a reset that HangNextReset asked for sleeps now; read without a message.
    bool ResetHanging() const;
    bool MakeBusy(DWORD milliseconds) const;  // posted

    // Waits up to timeoutMs for the state.
    bool WaitForState(FullScreenState expected, DWORD timeoutMs) const;

private:
    bool Ask(UINT message, DWORD_PTR& result) const;
    int AskCount(UINT message) const;  // -1 when the game does not answer

    std::wstring kind_;
    std::wstring arguments_;
    ToolProcess process_;  // any process of the driver's: it needs no tool of its own
    HWND window_ = nullptr;
};

}  // namespace palvex_driver
