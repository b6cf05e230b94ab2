#include "tests/wine/fullscreen_game.h"

namespace palvex_driver {

namespace standin = palvex::standin;

std::string ToString(FullScreenState state) {
    switch (state) {
        case FullScreenState::Starting:
            return "starting";
        case FullScreenState::Running:
            return "running";
        case FullScreenState::Lost:
            return "lost";
        case FullScreenState::ResetFailed:
            return "reset failed";
    }
    // Reached when the game answers with a number that matches no case, since State casts the
    // answer unchecked: 99 gives "state 99".
    return "state " + std::to_string(static_cast<LRESULT>(state));
}

bool FullScreenGame::Start(const std::wstring& toolExe, DWORD timeoutMs, std::string& error,
                           FullScreenState until) {
    // With kind d3d9, C:\a\PalvexCF.exe leads to C:\a\tests\standin_game\standin_d3d9.exe; a bare
    // file name falls back to the current directory.
    const size_t slash = toolExe.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : toolExe.substr(0, slash);
    const std::wstring path = folder + L"\\tests\\standin_game\\standin_" + kind_ + L".exe";
    Terminate();  // a copy started before, which may have ended
    if (!process_.Start(path, error, false, arguments_)) return false;
    const bool running = PollUntil(
        [&] {
            // Searched only until found, and only among this process's windows, so another window
            // with the same title is not taken.
            if (!window_) {
                for (HWND candidate : VisibleTopLevelWindows(nullptr, process_.id())) {
                    wchar_t text[64] = {};
                    GetWindowTextW(candidate, text, 64);
                    if (std::wstring(text) == kGameTitle) window_ = candidate;
                }
            }
            bool answered = false;
            // State also returns Starting for a silent game, so answered must hold too. An exit
            // ends the wait early instead of using up the timeout.
            return (window_ && State(&answered) == until && answered) || HasExited();
        },
        timeoutMs);
    // The poll also succeeds on an exit, so that is ruled out here.
    if (running && !HasExited()) return true;
    DWORD exitCode = 0;
    if (process_.HasExited(&exitCode)) {
        error = Narrow(path) + " ended with exit code " + std::to_string(exitCode);
    } else if (!window_) {
        error = "no window titled \"CrossFire\" within " + std::to_string(timeoutMs) + " ms";
    } else {
        error = "its device is " + StateName() + " after " + std::to_string(timeoutMs) + " ms";
    }
    return false;
}

bool FullScreenGame::PostClose() {
    return window_ && PostMessageW(window_, WM_CLOSE, 0, 0);
}

void FullScreenGame::Terminate() {
    process_.Terminate();
    window_ = nullptr;
}

bool FullScreenGame::Ask(UINT message, DWORD_PTR& result) const {
    return window_ && SendWithTimeout(window_, message, 0, 0, result);
}

int FullScreenGame::AskCount(UINT message) const {
    DWORD_PTR count = 0;
    return Ask(message, count) ? static_cast<int>(count) : -1;
}

int FullScreenGame::Clicks() const {
    return AskCount(standin::kQueryClicks);
}

bool FullScreenGame::LastClick(POINT& where) const {
    DWORD_PTR packed = 0;
    // The game's -1 means no click to report; the cast makes the unsigned result comparable with
    // it. The short casts below keep negative coordinates: a low word of 0xFFFE becomes -2.
    if (!Ask(standin::kQueryLastClick, packed) || static_cast<LRESULT>(packed) == -1) return false;
    where = {static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
    return true;
}

FullScreenState FullScreenGame::State(bool* answered) const {
    DWORD_PTR state = 0;
    const bool ok = Ask(standin::kQueryState, state);
    if (answered) *answered = ok;
    return ok ? static_cast<FullScreenState>(state) : FullScreenState::Starting;
}

std::string FullScreenGame::StateName() const {
    bool answered = false;
    const FullScreenState state = State(&answered);
    return answered ? ToString(state) : "no answer";
}

int FullScreenGame::FramesSinceReset() const {
    return AskCount(standin::kQueryFramesSinceReset);
}

int FullScreenGame::Resets() const {
    return AskCount(standin::kQueryResets);
}

int FullScreenGame::FailedResets() const {
    return AskCount(standin::kQueryFailedResets);
}

int FullScreenGame::SwapChainFullScreen() const {
    return AskCount(standin::kQuerySwapChainFullScreen);
}

bool FullScreenGame::FirstFrameAfterReset(std::uint32_t& at) const {
    DWORD_PTR time = 0;
    // Zero stands for no frame yet, and at is then left untouched.
    if (!Ask(standin::kQueryFirstFrameAfterReset, time) || time == 0) return false;
    at = static_cast<std::uint32_t>(time);
    return true;
}

int FullScreenGame::Shows() const {
    return AskCount(standin::kQueryShows);
}

int FullScreenGame::Minimizes() const {
    return AskCount(standin::kQueryMinimizes);
}

int FullScreenGame::ClicksCutShort() const {
    return AskCount(standin::kQueryClicksCutShort);
}

bool FullScreenGame::FailNextReset() const {
    return window_ && PostMessageW(window_, standin::kFailNextReset, 0, 0);
}

bool FullScreenGame::HangNextReset(DWORD milliseconds) const {
    return window_ && PostMessageW(window_, standin::kHangNextReset, milliseconds, 0);
}

bool FullScreenGame::ResetHanging() const {
    // A window property can be read while the game's thread sleeps and could not answer a query.
    return window_ && GetPropW(window_, standin::kResetHangingProp) != nullptr;
}

bool FullScreenGame::MakeBusy(DWORD milliseconds) const {
    return window_ && PostMessageW(window_, standin::kMakeBusy, milliseconds, 0);
}

bool FullScreenGame::WaitForState(FullScreenState expected, DWORD timeoutMs) const {
    // Waiting for Starting also succeeds when the game gives no answer, as State falls back to it.
    return PollUntil([&] { return State() == expected; }, timeoutMs);
}

}  // namespace palvex_driver
