#include "tests/model/tool_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/form1_design.h"
#include "tests/fake/tool_calls.h"

namespace palvex::model {
namespace {

using fake::Op;
namespace Logged = fake::Logged;
namespace calls = fake::calls;

}  // namespace

// The start-up procedure's results: the outer size and the desktop size,
// rounded half to even; the toggle in Shown; the timers as the window starts
// them (Timer1, Timer3, Timer4 and Timer5 ticking, Timer2 stopped), so the
// watcher is in Start.
ToolModel::ToolModel(const Start& start)
    : form_(start.form),
      displayWidth_(start.displayWidth),
      displayHeight_(start.displayHeight),
      twipsPerPixelX_(start.twipsPerPixelX),
      twipsPerPixelY_(start.twipsPerPixelY),
      displayModeCount_(start.displayModeCount),
      framePx_(start.framePx),
      iconicPx_(start.iconicPx) {
    KeepSize();
    desktopWidthPx =
        static_cast<std::int32_t>(std::nearbyint(double{screenWidth()} / double{twipsPerPixelX_}));
    desktopHeightPx =
        static_cast<std::int32_t>(std::nearbyint(double{screenHeight()} / double{twipsPerPixelY_}));
    gameInFront = kTrue;
    enabled_ = {{TimerId::Timer1, true},
                {TimerId::Timer2, false},
                {TimerId::Timer3, true},
                {TimerId::Timer4, true},
                {TimerId::Timer5, true}};
}

void ToolModel::AddWindow(WindowHandle window, std::string title, bool elevated,
                          bool tokenUnreadable) {
    windows_[window] = GameWindow{};
    windows_[window].title = std::move(title);
    windows_[window].elevated = elevated;
    windows_[window].tokenUnreadable = tokenUnreadable;
}

void ToolModel::RemoveWindow(WindowHandle window) {
    windows_.erase(window);
    if (active_ == window) active_ = 0;
}

void ToolModel::ActivateWindow(WindowHandle window) {
    windows_.at(window).state = WindowState::Normal;
    active_ = window;
}

void ToolModel::WakeWindow(WindowHandle window) {
    GameWindow& game = windows_.at(window);
    game.hung = false;
    const std::vector<ShowCommand> queued = std::move(game.queued);
    game.queued.clear();
    for (ShowCommand command : queued) TakeShowCommand(window, command);
}

bool ToolModel::RestoreFormFromOutside() {
    if (formState_ == WindowState::Normal) return false;
    formState_ = WindowState::Normal;
    return true;
}

// Windows changes the DPI only to another one. The window keeps its client
// area in twips and its frame in pixels (the fake's rule), and the screen's
// size in twips follows.
bool ToolModel::ChangeDpi(int dpi) {
    const float twips = TwipsPerPixel(dpi);
    if (twips == twipsPerPixelX_ && twips == twipsPerPixelY_) return false;
    form_ = fake::NormalBoundsAtNewDpi(form_, framePx_, twipsPerPixelX_, twipsPerPixelY_, twips);
    twipsPerPixelX_ = twipsPerPixelY_ = twips;
    return true;
}

// ---- Events -----------------------------------------------------------------

std::vector<std::string> ToolModel::Timer(TimerId timer, std::int64_t now) {
    calls_.clear();
    now_ = now;
    if (!enabled_.at(timer)) {
        complaint = std::string(fake::NameOf(timer)) + " ticked while stopped";
        return {};
    }
    if (ReportingFailure()) return {};
    switch (timer) {
        case TimerId::Timer1:
            Poll(now);
            if (askAtNextPoll_) {
                askAtNextPoll_ = false;
                AskToRestart();
            }
            break;
        case TimerId::Timer2:
            // One 500 ms countdown from the minimize (another if it could not be stopped).
            if (now <= timer2ArmedAt_ || (now - timer2ArmedAt_) % 500 != 0) {
                complaint = "the delayed click came " + std::to_string(now - timer2ArmedAt_) +
                            " ms after the minimize";
            }
            DelayedClick();
            break;
        case TimerId::Timer3:
            Centre();
            break;
        case TimerId::Timer4:
            if (WaitForGame()) AfterWatcherLook();
            break;
        case TimerId::Timer5:
            if (WaitForNoGame()) AfterWatcherLook();
            break;
    }
    return std::move(calls_);
}

std::vector<std::string> ToolModel::Resize() {
    calls_.clear();
    if (ReportingFailure()) return {};
    RaisedResize();
    return std::move(calls_);
}

std::vector<std::string> ToolModel::Click(ControlId control) {
    calls_.clear();
    if (!openBoxes_.empty()) {
        complaint = std::string(fake::NameOf(control)) + " was clicked through an open box";
        return {};
    }
    if (control == ControlId::Command3) {
        // Unguarded.
        if (!Call(Op::SetFormWindowState, calls::MinimizeTheTool())) {
            EndAfterUnexpectedFailure();
        } else {
            SetFormState(WindowState::Minimized);
        }
    }
    if (control == ControlId::Label3) {
        // Guarded: a link that cannot be opened is silent.
        const std::string commandLine = "explorer.exe " + std::string(kWebsiteAddress);
        if (Call(Op::StartWindowsProgram,
                 Logged::StartWindowsProgram("explorer.exe", commandLine, ShowCommand::Normal))) {
            ++programsStarted_;
        }
    }
    return std::move(calls_);
}

// Unguarded. The question opens; once it is answered, Yes ends at once with
// nothing restored and No cancels the close, leaving everything as it was.
// While a box is open a further request makes no call and is cancelled: the
// box decides.
std::vector<std::string> ToolModel::CloseRequest(bool& cancel) {
    calls_.clear();
    cancel = true;
    if (QuestionOpen() || ReportingFailure()) return {};
    if (!Call(Op::ShowMessageBox, calls::CloseQuestion())) {
        EndAfterUnexpectedFailure();
        return std::move(calls_);
    }
    openBoxes_.push_back({true, NextAnswer(Answer::No)});
    return std::move(calls_);
}

// The size lock keeps the normal size at the new DPI, in every state of the
// window and under the question alike; nothing is asked of the platform.
std::vector<std::string> ToolModel::DpiChanged() {
    calls_.clear();
    if (ReportingFailure()) return {};
    KeepSize();
    return std::move(calls_);
}

std::vector<std::string> ToolModel::BoxAnswered() {
    calls_.clear();
    const OpenBox box = openBoxes_.back();
    openBoxes_.pop_back();
    if (ended_) return {};  // ended under the box: its event goes no further
    if (box.restart) {
        // Yes: the new copy starts and this one ends; declined or failed, on as before.
        if (box.answer == Answer::Yes && Call(Op::RestartElevated, Logged::RestartElevated()) &&
            !declineElevation_) {
            ++restarts_;
            EndProgram();
        }
        return std::move(calls_);
    }
    if (!box.question || box.answer == Answer::Yes) EndProgram();
    return std::move(calls_);
}

// ---- The F9 toggle ----------------------------------------------------------

void ToolModel::Poll(std::int64_t now) {
    // Click pending: nothing else happens. A Timer2 that cannot be read is not pending.
    bool pending = false;
    if (Call(Op::TimerEnabled, Logged::TimerEnabled(TimerId::Timer2))) {
        pending = enabled_.at(TimerId::Timer2);
    }
    if (pending) return;

    if (Call(Op::FindWindowA, calls::LookUpTheGame())) gameWindow = LookUpGame();
    Boolean down = kFalse;
    if (Call(Op::GetAsyncKeyState, Logged::GetAsyncKeyState(kVirtualKeyF9))) {
        down = f9Down_ ? kTrue : kFalse;
    }
    if (down == kFalse) return;
    // Beside a game known to be out of reach: no change but a flash.
    if (gameWindow != 0 && reach_.window == gameWindow && reach_.outOfReach) return Flash();
    if (gameWindow == 0) return;  // no game: no change in any state

    if (gameInFront == kTrue) {
        // Shown -> Click pending, unless the game refuses: then the press stops.
        if (GiveShowCommand(gameWindow, ShowCommand::Minimized)) {
            if (reach_.window != gameWindow) reach_ = Reach{gameWindow};
            reach_.outOfReach = true;
            reach_.questionDue = !reach_.asked;
            return Flash();
        }
        if (Call(Op::CheckBoxValue, Logged::CheckBoxValue(ControlId::C1)) &&
            c1_ == CheckState::Checked) {
            SetDisplayResolution(desktopWidthPx, desktopHeightPx);
        }
        Call(Op::FocusForm, Logged::FocusForm());
        if (Call(Op::SetFormWindowState, calls::MinimizeTheTool())) {
            SetFormState(WindowState::Minimized);
        }
        if (Call(Op::SetTimerEnabled, Logged::SetTimerEnabled(TimerId::Timer2, true))) {
            SetTimer(TimerId::Timer2, true, now);
        }
        gameInFront = kFalse;
    } else {
        // Hidden -> Shown: the display first, then the game, then the click.
        SetDisplayResolution(800, 600);
        GiveShowCommand(gameWindow, ShowCommand::Maximized);
        if (Call(Op::mouse_event, calls::LeftClick())) LeftClick();
        gameInFront = kTrue;
    }
}

// The game is asked whether it is hung first: a hung one gets the command
// posted, one that answers (or cannot be asked) the call that waits for it:
// CloseWindow to minimize, ShowWindow to show. A window that has gone takes
// nothing; one with higher rights refuses every command with access denied.
// A CloseWindow that did nothing is followed by the question why: true when
// the last error says access denied.
bool ToolModel::GiveShowCommand(WindowHandle game, ShowCommand command) {
    const auto window = windows_.find(game);
    const bool there = window != windows_.end();
    bool hung = false;
    if (Call(Op::IsHungAppWindow, Logged::IsHungAppWindow(game)))
        hung = there && window->second.hung;
    if (hung) {
        if (Call(Op::ShowWindowAsync, Logged::ShowWindowAsync(game, command)) &&
            !Refuses(window->second)) {
            window->second.queued.push_back(command);
        }
        return false;
    }
    if (command != ShowCommand::Minimized) {
        if (!Call(Op::ShowWindow, Logged::ShowWindow(game, command)) || !there) return false;
        if (Refuses(window->second)) return false;
    } else {
        if (!Call(Op::CloseWindow, Logged::CloseWindow(game))) return false;
        if (!there || Refuses(window->second)) {
            return Call(Op::GetLastError, Logged::GetLastError()) &&
                   lastError_ == kErrorAccessDenied;
        }
    }
    if (window->second.hung) {
        ++callsWaitingOnHungWindows_;
        window->second.queued.push_back(command);
        return false;
    }
    TakeShowCommand(game, command);
    return false;
}

bool ToolModel::Refuses(const GameWindow& game) {
    if (!game.elevated || toolElevated_) return false;
    lastError_ = kErrorAccessDenied;
    return true;
}

void ToolModel::Flash() {
    if (Call(Op::FlashForm, Logged::FlashForm())) ++flashes_;
}

void ToolModel::TakeShowCommand(WindowHandle window, ShowCommand command) {
    GameWindow& game = windows_.at(window);
    if (command == ShowCommand::Minimized) {
        game.state = WindowState::Minimized;
        if (active_ == window) active_ = 0;
    } else if (command == ShowCommand::Maximized) {
        game.state = WindowState::Maximized;
        active_ = window;
    }
}

// Click pending -> Hidden.
void ToolModel::DelayedClick() {
    if (Call(Op::mouse_event, calls::LeftClick())) LeftClick();
    if (Call(Op::SetTimerEnabled, Logged::SetTimerEnabled(TimerId::Timer2, false))) {
        SetTimer(TimerId::Timer2, false, now_);
    }
}

// Every display mode in turn until the list ends, then one change to the size
// alone. A failed enumeration keeps the last answer.
void ToolModel::SetDisplayResolution(std::int32_t width, std::int32_t height) {
    bool listed = false;
    for (int index = 0;; ++index) {
        if (Call(Op::EnumDisplaySettingsA, Logged::EnumDisplaySettingsA(nullptr, index))) {
            listed = index < displayModeCount_;
        }
        if (!listed) break;
    }
    if (Call(Op::ChangeDisplaySettingsA, Logged::ChangeDisplaySettingsA(width, height, 0))) {
        displayWidth_ = width;
        displayHeight_ = height;
        // A size with a DPI of its own changes it inside the call.
        for (const auto& at : dpiAtDisplaySize_) {
            if (at.width == width && at.height == height && ChangeDpi(at.dpi)) KeepSize();
        }
    }
}

// ---- The watcher ------------------------------------------------------------

// Start or Waiting -> Present when the game is up. Unguarded.
bool ToolModel::WaitForGame() {
    if (!Call(Op::FindWindowA, calls::LookUpTheGame())) return EndAfterUnexpectedFailure(), false;
    gameWindow = LookUpGame();
    if (gameWindow == 0) return true;
    if (!Call(Op::SetFormWindowState, calls::MinimizeTheTool())) {
        return EndAfterUnexpectedFailure(), false;
    }
    SetFormState(WindowState::Minimized);
    return HandOver(TimerId::Timer5, TimerId::Timer4);
}

// Start or Present -> Waiting when the game is gone. Unguarded.
bool ToolModel::WaitForNoGame() {
    if (!Call(Op::FindWindowA, calls::LookUpTheGame())) return EndAfterUnexpectedFailure(), false;
    gameWindow = LookUpGame();
    if (gameWindow != 0) return true;
    return HandOver(TimerId::Timer4, TimerId::Timer5);
}

// The watcher's turn passes from one timer to the other: the new one is
// enabled first, then the old one stopped, so that one always runs.
bool ToolModel::HandOver(TimerId to, TimerId from) {
    if (!Call(Op::SetTimerEnabled, Logged::SetTimerEnabled(to, true))) {
        return EndAfterUnexpectedFailure(), false;
    }
    SetTimer(to, true, now_);
    if (!Call(Op::SetTimerEnabled, Logged::SetTimerEnabled(from, false))) {
        return EndAfterUnexpectedFailure(), false;
    }
    SetTimer(from, false, now_);
    return true;
}

// ---- A game with higher rights ---------------------------------------------

// After each look that went through: no game forgets what was known; a new
// window has its rights read once, and a higher one is out of reach. The
// first look since start-up asks at once, a later one flashes the button and
// leaves the question for when the window comes back. Unreadable rights, or
// an elevated tool, change nothing.
void ToolModel::AfterWatcherLook() {
    const bool firstLook = !watcherHasLooked_;
    watcherHasLooked_ = true;
    if (gameWindow == 0) {
        reach_ = Reach{};
        return;
    }
    if (reach_.window != gameWindow) reach_ = Reach{gameWindow};
    if (reach_.rightsRead) return;
    reach_.rightsRead = true;
    if (!Call(Op::RightsOfWindowProcess, Logged::RightsOfWindowProcess(gameWindow))) return;
    const auto window = windows_.find(gameWindow);
    const bool higher = !toolElevated_ && window != windows_.end() && window->second.elevated &&
                        !window->second.tokenUnreadable;
    if (!higher || reach_.outOfReach) return;
    reach_.outOfReach = true;
    reach_.questionDue = true;
    if (firstLook) return AskToRestart();
    Flash();
}

// The size lock, then, at the outermost resize only, the question if it is due
// and the window is back in its normal state: at the next F9 poll.
void ToolModel::RaisedResize() {
    ++resizeDepth_;
    LockSize();
    --resizeDepth_;
    if (resizeDepth_ == 0) AskIfDue();
}

void ToolModel::AskIfDue() {
    if (!reach_.questionDue || QuestionOpen()) return;
    if (Call(Op::FormWindowState, Logged::FormWindowState()) && formState_ == WindowState::Normal) {
        askAtNextPoll_ = true;
    }
}

// Once: a box that cannot be shown counts as No.
void ToolModel::AskToRestart() {
    if (QuestionOpen() || !reach_.questionDue) return;
    reach_.questionDue = false;
    reach_.asked = true;
    if (!Call(Op::ShowMessageBox, calls::RestartQuestion())) return;
    openBoxes_.push_back({true, NextAnswer(Answer::No), true});
}

// ---- The window looking after itself -----------------------------------------

// Width, then height, each put back on any difference; each change raises a
// resize of its own, inside the change.
// Minimized, the window answers its icon's bounds, so the lock asks for the
// kept size and is refused.
void ToolModel::LockSize() {
    if (Call(Op::FormBound, Logged::FormBound(Bound::Width)) &&
        double{FormBound(Bound::Width)} != double(savedFormWidth)) {
        SetFormBound(Bound::Width, static_cast<float>(savedFormWidth));
    }
    if (Call(Op::FormBound, Logged::FormBound(Bound::Height)) &&
        double{FormBound(Bound::Height)} != double(savedFormHeight)) {
        SetFormBound(Bound::Height, static_cast<float>(savedFormHeight));
    }
}

// The outer size, rounded half to even: at start and after each DPI change.
void ToolModel::KeepSize() {
    savedFormHeight = static_cast<std::int32_t>(std::nearbyint(double{form_.height}));
    savedFormWidth = static_cast<std::int32_t>(std::nearbyint(double{form_.width}));
}

float ToolModel::FormBound(Bound bound) const {
    if (formState_ != WindowState::Minimized) return form_[bound];
    const bool across = bound == Bound::Left || bound == Bound::Width;
    return iconicPx_[bound] * (across ? twipsPerPixelX_ : twipsPerPixelY_);
}

// The middle of the screen, unrounded and unclamped, read afresh.
void ToolModel::Centre() {
    if (Call(Op::ScreenWidth, Logged::ScreenWidth()) &&
        Call(Op::FormBound, Logged::FormBound(Bound::Width))) {
        SetFormBound(
            Bound::Left,
            static_cast<float>((double{screenWidth()} - double{FormBound(Bound::Width)}) / 2));
    }
    if (Call(Op::ScreenHeight, Logged::ScreenHeight()) &&
        Call(Op::FormBound, Logged::FormBound(Bound::Height))) {
        SetFormBound(
            Bound::Top,
            static_cast<float>((double{screenHeight()} - double{FormBound(Bound::Height)}) / 2));
    }
}

// A minimized or maximized window refuses to be moved or sized.
bool ToolModel::SetFormBound(Bound bound, float twips) {
    if (!Call(Op::SetFormBound, Logged::SetFormBound(bound, twips))) return false;
    if (formState_ != WindowState::Normal) {
        calls_.back() = Logged::Failed(std::move(calls_.back()));
        return false;
    }
    const bool changed = form_[bound] != twips;
    form_[bound] = twips;
    if (changed && (bound == Bound::Width || bound == Bound::Height)) RaisedResize();
    return true;
}

void ToolModel::SetFormState(WindowState state) {
    if (formState_ == state) return;
    formState_ = state;
    RaisedResize();
}

// ---- Shared -----------------------------------------------------------------

bool ToolModel::Call(Op op, std::string entry) {
    if (ended_) {
        complaint = "a call after the end: " + entry;
        return false;
    }
    const bool fails = failing_.erase(op) > 0;
    calls_.push_back(fails ? Logged::Failed(std::move(entry)) : std::move(entry));
    return !fails;
}

// One box of the tool's own wording, then the end once it is answered.
// The box is guarded: if even it fails, the end comes at once.
void ToolModel::EndAfterUnexpectedFailure() {
    if (failing_.erase(Op::ShowMessageBox) > 0) {
        calls_.push_back(Logged::Failed(kAnyErrorBox));
        EndProgram();
        return;
    }
    calls_.push_back(kAnyErrorBox);
    openBoxes_.push_back({false, NextAnswer(Answer::Ok)});
}

Answer ToolModel::NextAnswer(Answer otherwise) {
    if (answers_.empty()) return otherwise;
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ToolModel::QuestionOpen() const {
    return std::any_of(openBoxes_.begin(), openBoxes_.end(),
                       [](const OpenBox& box) { return box.question; });
}

bool ToolModel::ReportingFailure() const {
    return std::any_of(openBoxes_.begin(), openBoxes_.end(),
                       [](const OpenBox& box) { return !box.question; });
}

void ToolModel::EndProgram() {
    calls_.push_back(Logged::EndProgram());
    ended_ = true;
    for (auto& [timer, enabled] : enabled_) enabled = false;
}

// An enabled timer keeps its rhythm when enabled again.
void ToolModel::SetTimer(TimerId timer, bool enabled, std::int64_t now) {
    if (timer == TimerId::Timer2 && enabled && !enabled_[timer]) timer2ArmedAt_ = now;
    enabled_[timer] = enabled;
}

// Any top-level window whose whole title is the game's; the first the system lists.
WindowHandle ToolModel::LookUpGame() const {
    for (const auto& [window, game] : windows_) {
        if (game.title == calls::kGameTitle) return window;
    }
    return 0;
}

void ToolModel::LeftClick() {
    ++mouseClicks_;
    auto active = windows_.find(active_);
    if (active != windows_.end()) ++active->second.clicks;
}

}  // namespace palvex::model
