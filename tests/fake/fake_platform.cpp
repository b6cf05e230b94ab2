/*
 * Simulates Windows and the form's controls in memory, on a millisecond clock that moves only when
 * a test or an open message box moves it. The platform operations first pass through Enter, which
 * logs the call as text and may throw an injected failure, and only then read or change the state.
 * Events travel the other way: timers, clicks, resizes and DPI changes reach the form through
 * Deliver, and they can nest when a handler calls an operation that raises another event. The
 * functions in Logged build the log's lines, so tests can write their expectations with the same
 * text.
 */
#include "tests/fake/fake_platform.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>

#include "app/form1_design.h"

namespace palvex::fake {
namespace {

// Null is written without quotes, so it differs in the log from an empty string, which gives two
// quotes. It needs its own overload because a string_view must not be made from a null pointer.
std::string Quoted(const char* text) {
    return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The stream's default format keeps six significant digits: 1024 stays 1024 and 594.5 stays 594.5,
// but 1234567 becomes 1.23457e+06.
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

float& Rect::operator[](Bound b) {
    switch (b) {
        case Bound::Left:
            return left;
        case Bound::Top:
            return top;
        case Bound::Width:
            return width;
        // Leaves the switch for the final return, so that the function returns a reference on
        // every path.
        case Bound::Height:
            break;
    }
    return height;
}

float Rect::operator[](Bound b) const {
    // Borrows the switch of the other overload. The cast only serves to read, and the result is a
    // copy.
    return const_cast<Rect&>(*this)[b];
}

// Converts the normal bounds so that the corner keeps its pixels and the client area its twips,
// while the frame keeps its size in pixels. From 15 to 10 twips per pixel, a left of 3000 is 200
// pixels and becomes 2000; a width of 6015 with a 16-pixel frame becomes 6015 - 240 + 160 = 5935.
Rect NormalBoundsAtNewDpi(const Rect& bounds, PixelSize framePx, float oldTwipsPerPixelX,
                          float oldTwipsPerPixelY, float newTwipsPerPixel) {
    const float t = newTwipsPerPixel;
    return {bounds.left / oldTwipsPerPixelX * t, bounds.top / oldTwipsPerPixelY * t,
            bounds.width - framePx.width * oldTwipsPerPixelX + framePx.width * t,
            bounds.height - framePx.height * oldTwipsPerPixelY + framePx.height * t};
}

// Meant for the list of modes: dmFields stays 0, so ChangeDisplaySettingsA would take no size from
// this record as it stands.
DEVMODEA DisplayModeOf(std::int32_t width, std::int32_t height) {
    DEVMODEA m{};
    m.dmSize = sizeof(DEVMODEA);
    m.dmBitsPerPel = 32;
    m.dmPelsWidth = width;
    m.dmPelsHeight = height;
    return m;
}

// Takes its starting state from the form's design. A control gets an entry only in the map of its
// own kind, so a later lookup with at() throws for a control of another kind.
FakePlatform::FakePlatform() {
    const FormDesign& design = Form1Design();
    for (const TimerDesign& t : design.timers) {
        // The last value is the due time: a timer that is enabled at the start first fires one
        // full interval after time 0.
        timers[t.id] = Timer{t.intervalMs, t.enabledAtStart, t.intervalMs};
    }
    for (const ControlDesign& c : design.controls) {
        if (c.kind == ControlKind::CheckBox) {
            checkBoxValues[c.id] = c.checked ? CheckState::Checked : CheckState::Unchecked;
        }
        if (c.kind == ControlKind::TextBox) texts[c.id] = std::string(c.text);
        if (c.kind == ControlKind::Label) captions[c.id] = std::string(c.text);
        if (c.kind == ControlKind::Shape) {
            shapeBounds[c.id] = {c.bounds.left, c.bounds.top, c.bounds.width, c.bounds.height};
        }
    }
}

void FakePlatform::Load() {
    Deliver([&] { form_->OnLoad(); });
}

void FakePlatform::Advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    RunClock(until);
    // A handler may open a message box that carries the clock beyond the target. If a timer at 50
    // opens a box for 200 ms during an advance from 0 to 100, the clock stays at 250.
    now_ = std::max(now_, until);
}

// Runs whatever falls due up to and including the given time. The choice is made afresh on each
// round, because a handler can switch timers, schedule actions or end the program.
void FakePlatform::RunClock(std::int64_t until) {
    while (!ended) {
        // The next thing due: a scheduled action, else the lowest-numbered timer.
        auto action = std::min_element(
            scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
                // Actions for the same time run in the order in which At received them.
                return a.time != b.time ? a.time < b.time : a.order < b.order;
            });
        std::optional<TimerId> timer;
        for (auto& [id, t] : timers) {
            // The strict comparison keeps the first timer found when two are due at the same time.
            if (t.enabled && (!timer || t.nextDue < timers[*timer].nextDue)) timer = id;
        }
        // One past the limit means that nothing is waiting. If that holds for both kinds, the
        // smaller value is still beyond the limit and the loop ends.
        const std::int64_t actionTime = action == scheduled_.end() ? until + 1 : action->time;
        const std::int64_t timerTime = timer ? timers[*timer].nextDue : until + 1;
        if (std::min(actionTime, timerTime) > until) break;
        // Something due in the past runs now: the clock never goes back.
        if (actionTime <= timerTime) {
            now_ = std::max(now_, actionTime);
            // Taken out and erased before it runs: the action may itself call At, and growing the
            // vector would invalidate the iterator.
            auto run = std::move(action->action);
            scheduled_.erase(action);
            run();
        } else {
            now_ = std::max(now_, timerTime);
            // Moved on before the handler runs, so a message box opened in the handler does not
            // deliver the same tick again. The interval is added to the due time, not to the
            // current time: a tick due at 100 with an interval of 100 is followed by one at 200,
            // however late the first was handled.
            timers[*timer].nextDue += timers[*timer].intervalMs;
            const TimerId id = *timer;
            Deliver([&] { form_->OnTimer(id); });
        }
    }
}

// The time is absolute, not counted from now. An action set for a past time runs in the next run
// of the clock, at the current time.
void FakePlatform::At(std::int64_t timeMs, std::function<void()> action) {
    scheduled_.push_back({timeMs, scheduledCount_++, std::move(action)});
}

WindowHandle FakePlatform::AddWindow(std::string title) {
    const WindowHandle handle = nextHandle_;
    // The number only goes up, so the handle of a removed window is not given to a later one and a
    // stale handle finds nothing.
    nextHandle_ += 0x10;
    windows_[handle].title = std::move(title);
    return handle;
}

void FakePlatform::RemoveWindow(WindowHandle window) {
    windows_.erase(window);
    // Zero stands for no active window, as it stands for no window in the answer of FindWindowA.
    if (activeWindow == window) activeWindow = 0;
}

GameWindow& FakePlatform::Window(WindowHandle window) {
    // An unknown handle throws here, so a mistake in a test shows at once. The platform operations
    // use find instead and answer 0.
    return windows_.at(window);
}

// Acts for the user, not for the program under test, so it leaves no line in the log.
void FakePlatform::ActivateWindow(WindowHandle window) {
    Window(window).state = WindowState::Normal;
    activeWindow = window;
}

void FakePlatform::HangWindow(WindowHandle window) {
    Window(window).hung = true;
}

void FakePlatform::WakeWindow(WindowHandle window) {
    GameWindow& game = Window(window);
    game.hung = false;
    const std::vector<ShowCommand> queued = std::move(game.queuedShowCommands);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
    // commands run.
    game.queuedShowCommands.clear();
    // Played back in the order of arrival: minimize and then maximize leaves the window maximized
    // and active.
    for (ShowCommand command : queued) TakeShowCommand(window, game, command);
}

// The one place where a command takes effect, shared by direct calls and by a window that wakes.
// Commands other than these two change nothing. Minimizing a window that is not active leaves the
// active one alone.
void FakePlatform::TakeShowCommand(WindowHandle window, GameWindow& game, ShowCommand command) {
    if (command == ShowCommand::Minimized) {
        game.state = WindowState::Minimized;
        if (activeWindow == window) activeWindow = 0;
    } else if (command == ShowCommand::Maximized) {
        game.state = WindowState::Maximized;
        activeWindow = window;
    }
}

void FakePlatform::SetKeyDown(int virtualKey, bool down) {
    // The top bit is how GetAsyncKeyState reports a key that is down, which makes the 16-bit
    // result negative (-32768).
    keyStates.at(virtualKey) = down ? static_cast<std::int16_t>(0x8000) : 0;
}

void FakePlatform::ChangeDpi(int dpi) {
    const float twips = TwipsPerPixel(dpi);
    // A DPI that gives the same twips per pixel on both axes raises no event.
    if (twips == twipsPerPixelX && twips == twipsPerPixelY) return;
    // Needs the old twips per pixel, so it must come before they are replaced on the next line.
    formBounds = NormalBoundsAtNewDpi(formBounds, framePx, twipsPerPixelX, twipsPerPixelY, twips);
    twipsPerPixelX = twipsPerPixelY = twips;
    // The pixels stay and their measure in twips changes: 1920 pixels are 28800 twips at 15 per
    // pixel and 19200 at 10.
    screenWidth = static_cast<float>(displayWidth) * twips;
    screenHeight = static_cast<float>(displayHeight) * twips;
    ++dpiChangesRaised;
    const NormalSize normal{formBounds.width, formBounds.height};
    // Delivered last, so the handler already sees the new bounds, scale and screen size.
    Deliver([&] { form_->OnDpiChanged(normal); });
}

// A change made by the user or the system: it raises the resize event but writes no line in the
// log.
void FakePlatform::RestoreFormFromOutside() {
    if (formState == WindowState::Normal) return;
    formState = WindowState::Normal;
    RaiseResize();
}

// Raises the event even when the value is the same or only the position changes, unlike
// SetFormBound.
void FakePlatform::ResizeFormFromOutside(Bound bound, float twips) {
    formBounds[bound] = twips;
    RaiseResize();
}

// A modal box disables the form: its controls take no clicks.
void FakePlatform::Click(ControlId control) {
    if (openMessageBoxes_ > 0) return;
    Deliver([&] { form_->OnClick(control); });
}

// True means that the form may close. It is also the answer when Deliver does not run the handler,
// because nothing has set cancel.
bool FakePlatform::RequestClose() {
    bool cancel = false;
    Deliver([&] { form_->OnCloseRequest(cancel); });
    return !cancel;
}

// Failed calls are included, with their suffix, because IsCallTo looks only at the start of a
// line.
std::vector<std::string> FakePlatform::CallsTo(Op op) const {
    std::vector<std::string> calls;
    std::copy_if(log.begin(), log.end(), std::back_inserter(calls),
                 [&](const std::string& call) { return Logged::IsCallTo(call, op); });
    return calls;
}

// Logs first, so a failing call is in the log too. An exception set for the next call comes before
// the other kinds of failure and leaves this call out of their countdowns.
void FakePlatform::Enter(Op op, std::string call) {
    log.push_back(std::move(call));
    if (const auto with = failNextWith_.find(op); with != failNextWith_.end()) {
        const std::exception_ptr failure = with->second;
        // Removed before the throw, so it hits one call only.
        failNextWith_.erase(with);
        log.back() = Logged::Failed(std::move(log.back()));
        std::rethrow_exception(failure);
    }
    // Counts down on each matching call and fires when it reaches 0, then forgets the entry. Set
    // to 2, it lets the first call pass (2 to 1) and fails the second (1 to 0).
    const auto countDown = [](auto& countdowns, const auto& key) {
        auto countdown = countdowns.find(key);
        const bool now = countdown != countdowns.end() && --countdown->second == 0;
        if (now) countdowns.erase(countdown);
        return now;
    };
    // Both countdowns are evaluated before the condition. Inside it, the short circuit would keep
    // the second from counting a call that the first one fails.
    const bool byOp = countDown(failOnCall_, op);
    // The key is the complete line, arguments included, and it is looked up before the failure
    // suffix is added.
    const bool byLine = countDown(failOnLine_, log.back());
    if (byOp || byLine || failAlways_.count(op) != 0) {
        log.back() = Logged::Failed(std::move(log.back()));
        throw OperationFailed(std::string(NameOf(op)) + " failed");
    }
}

// Runs a handler of the form and stops the exception that EndProgram throws. Without a form, or
// after the end, the event is dropped.
void FakePlatform::Deliver(const std::function<void()>& event) {
    if (ended || form_ == nullptr) return;
    ++deliveryDepth_;
    try {
        event();
    } catch (const ProgramEnded&) {
        --deliveryDepth_;
        // A nested delivery passes the exception on, so that the outer handler does not carry on
        // after the program has ended. Only the outermost one absorbs it.
        if (deliveryDepth_ > 0) throw;  // let it unwind the outer handler too
        return;
    }
    --deliveryDepth_;
}

void FakePlatform::RaiseResize() {
    // Counted even when Deliver drops the event.
    ++resizeEventsRaised;
    Deliver([&] { form_->OnResize(); });
}

WindowHandle FakePlatform::FindWindowA(const char* className, const char* windowName) {
    Enter(Op::FindWindowA, Logged::FindWindowA(className, windowName));
    for (const auto& [handle, window] : windows_) {
        // Matches only a search by exact title with a null class name. With a class name given,
        // nothing is found.
        if (className == nullptr && windowName != nullptr && window.title == windowName) {
            return handle;
        }
    }
    return 0;
}

// On a hung window the call would not return until the window wakes: the fake
// counts the wait and queues the command, as if the caller had waited.
std::int32_t FakePlatform::CloseWindow(WindowHandle window) {
    Enter(Op::CloseWindow, Logged::CloseWindow(window));
    auto found = windows_.find(window);
    if (found == windows_.end()) return 0;
    if (RefusesTheTool(found->second)) return 0;
    if (found->second.hung) {
        ++found->second.callsWaitingOnIt;
        ++callsWaitingOnHungWindows;
        found->second.queuedShowCommands.push_back(ShowCommand::Minimized);
        return 1;
    }
    // As in Windows, CloseWindow minimizes the window and does not destroy it, so it stays in the
    // list.
    TakeShowCommand(window, found->second, ShowCommand::Minimized);
    return 1;
}

// Answers 1 when the command was taken or queued, and 0 for an unknown handle or a refusal. Only a
// hung window adds to the counts of waiting calls.
std::int32_t FakePlatform::ShowWindow(WindowHandle window, ShowCommand showCommand) {
    Enter(Op::ShowWindow, Logged::ShowWindow(window, showCommand));
    auto found = windows_.find(window);
    if (found == windows_.end()) return 0;
    if (RefusesTheTool(found->second)) return 0;
    if (found->second.hung) {
        ++found->second.callsWaitingOnIt;
        ++callsWaitingOnHungWindows;
        found->second.queuedShowCommands.push_back(showCommand);
        return 1;
    }
    TakeShowCommand(window, found->second, showCommand);
    return 1;
}

std::int32_t FakePlatform::IsHungAppWindow(WindowHandle window) {
    Enter(Op::IsHungAppWindow, Logged::IsHungAppWindow(window));
    auto found = windows_.find(window);
    // The && binds before the conditional operator, so an unknown handle answers 0 and its entry
    // is not read.
    return found != windows_.end() && found->second.hung ? 1 : 0;
}

// Returns at once: an answering window takes the command now, a hung one when
// it wakes.
std::int32_t FakePlatform::ShowWindowAsync(WindowHandle window, ShowCommand showCommand) {
    Enter(Op::ShowWindowAsync, Logged::ShowWindowAsync(window, showCommand));
    auto found = windows_.find(window);
    if (found == windows_.end()) return 0;
    if (RefusesTheTool(found->second)) return 0;
    if (found->second.hung) {
        // Queued without raising the waiting counts, which is how a test tells this call from
        // ShowWindow on a hung window.
        found->second.queuedShowCommands.push_back(showCommand);
    } else {
        TakeShowCommand(window, found->second, showCommand);
    }
    return 1;
}

// A tool that is not elevated gets no access to an elevated window. The error code is written only
// on a refusal, so after a success or an unknown handle the earlier value remains.
bool FakePlatform::RefusesTheTool(const GameWindow& game) {
    if (!game.elevated || toolElevated) return false;
    lastError = kErrorAccessDenied;
    return true;
}

std::uint32_t FakePlatform::GetLastError() {
    Enter(Op::GetLastError, Logged::GetLastError());
    return lastError;
}

ProcessRights FakePlatform::RightsOfWindowProcess(WindowHandle window) {
    Enter(Op::RightsOfWindowProcess, Logged::RightsOfWindowProcess(window));
    // Decided before the window is looked up: an elevated tool gets Same even for a handle that
    // does not exist.
    if (toolElevated) return ProcessRights::Same;
    auto found = windows_.find(window);
    // An unreadable token hides the elevation, so Unknown takes precedence over Higher.
    if (found == windows_.end() || found->second.tokenUnreadable) return ProcessRights::Unknown;
    return found->second.elevated ? ProcessRights::Higher : ProcessRights::Same;
}

// Only counts the restart. Ending the running program is left to the caller.
bool FakePlatform::RestartElevated() {
    Enter(Op::RestartElevated, Logged::RestartElevated());
    if (declineElevation) return false;
    ++restarts;
    return true;
}

void FakePlatform::mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy,
                               std::uint32_t data, std::uint32_t extraInfo) {
    Enter(Op::mouse_event, Logged::mouse_event(flags, dx, dy, data, extraInfo));
    // A click counts only when one call carries both the press and the release. It is credited to
    // the active window, and with none active only the total goes up.
    if ((flags & kMouseLeftDown) && (flags & kMouseLeftUp)) {
        ++mouseClicks;
        auto active = windows_.find(activeWindow);
        if (active != windows_.end()) ++active->second.clicksReceived;
    }
}

std::int16_t FakePlatform::GetAsyncKeyState(int virtualKey) {
    Enter(Op::GetAsyncKeyState, Logged::GetAsyncKeyState(virtualKey));
    return keyStates.at(virtualKey);
}

std::int32_t FakePlatform::EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber,
                                                DEVMODEA& mode) {
    Enter(Op::EnumDisplaySettingsA, Logged::EnumDisplaySettingsA(deviceName, modeNumber));
    // Copied before the answer is written, so tests can see what the caller passed in.
    enumCalls.push_back({modeNumber, mode});
    // A number past the end leaves the caller's record untouched, so it still holds the mode
    // written before.
    if (modeNumber >= displayModes.size()) return 0;
    mode = displayModes[modeNumber];
    return 1;
}

std::int32_t FakePlatform::ChangeDisplaySettingsA(DEVMODEA& mode, std::uint32_t flags) {
    Enter(Op::ChangeDisplaySettingsA,
          Logged::ChangeDisplaySettingsA(mode.dmPelsWidth, mode.dmPelsHeight, flags));
    // Recorded before the refusal, so a test also sees the modes that were turned down.
    displayChanges.push_back(mode);
    constexpr std::int32_t kSuccessful = 0;
    constexpr std::int32_t kBadMode = -2;
    if (refuseDisplayChanges) return kBadMode;
    // Only flagged fields count. A record with a new width but without the width flag leaves the
    // width as it was.
    if (mode.dmFields & kDmPelsWidth) displayWidth = mode.dmPelsWidth;
    if (mode.dmFields & kDmPelsHeight) displayHeight = mode.dmPelsHeight;
    screenWidth = static_cast<float>(displayWidth) * twipsPerPixelX;
    screenHeight = static_cast<float>(displayHeight) * twipsPerPixelY;
    for (const DpiAtSize& at : dpiAtDisplaySize) {
        // If the new size has another DPI, the form receives OnDpiChanged before this call
        // returns. ChangeDpi then also works out the screen's twips again, as the two lines above
        // used the old scale.
        if (at.width == displayWidth && at.height == displayHeight) ChangeDpi(at.dpi);
    }
    return kSuccessful;
}

bool FakePlatform::TimerEnabled(TimerId timer) {
    Enter(Op::TimerEnabled, Logged::TimerEnabled(timer));
    return timers.at(timer).enabled;
}

void FakePlatform::SetTimerEnabled(TimerId timer, bool enabled) {
    Enter(Op::SetTimerEnabled, Logged::SetTimerEnabled(timer, enabled));
    Timer& t = timers.at(timer);
    // Only switching on from off starts a new interval: with 100 ms at time 250, the timer is due
    // at 350. Enabling a running timer does not delay its tick.
    if (enabled && !t.enabled) t.nextDue = now_ + t.intervalMs;
    t.enabled = enabled;
}

void FakePlatform::SetFormWindowState(WindowState state) {
    Enter(Op::SetFormWindowState, Logged::SetFormWindowState(state));
    // Setting the current state again is logged but raises no resize event.
    if (formState == state) return;
    formState = state;
    RaiseResize();
}

WindowState FakePlatform::FormWindowState() {
    Enter(Op::FormWindowState, Logged::FormWindowState());
    return formState;
}

void FakePlatform::FlashForm() {
    Enter(Op::FlashForm, Logged::FlashForm());
    ++flashes;
}

void FakePlatform::FocusForm() {
    Enter(Op::FocusForm, Logged::FocusForm());
    formFocused = true;
}

float FakePlatform::FormBound(Bound bound) {
    Enter(Op::FormBound, Logged::FormBound(bound));
    // formBounds keeps the normal place throughout. While minimized, the form reports the icon's
    // place instead, converted from pixels: -32000 pixels at 15 twips per pixel read as -480000.
    if (formState != WindowState::Minimized) return formBounds[bound];
    const float perPixel =
        bound == Bound::Left || bound == Bound::Width ? twipsPerPixelX : twipsPerPixelY;
    return iconicPx[bound] * perPixel;
}

void FakePlatform::SetFormBound(Bound bound, float twips) {
    Enter(Op::SetFormBound, Logged::SetFormBound(bound, twips));
    if (formState != WindowState::Normal) {
        // This refusal comes after Enter has let the call pass, so the line is marked as failed
        // here to match the injected failures.
        log.back() = Logged::Failed(std::move(log.back()));
        throw OperationFailed("the window is minimized or maximized");
    }
    // Compared before the value is stored. A move alone raises no resize event, and neither does a
    // size that stays the same.
    const bool changed = formBounds[bound] != twips;
    formBounds[bound] = twips;
    if (changed && (bound == Bound::Width || bound == Bound::Height)) RaiseResize();
}

void FakePlatform::SetShapeBound(ControlId shape, Bound bound, float twips) {
    Enter(Op::SetShapeBound, Logged::SetShapeBound(shape, bound, twips));
    shapeBounds.at(shape)[bound] = twips;
}

void FakePlatform::SetLabelCaption(ControlId label, std::string_view caption) {
    Enter(Op::SetLabelCaption, Logged::SetLabelCaption(label, caption));
    // Copied into a string of its own, because the caller's text need not outlive the call. An id
    // that is not a label throws.
    captions.at(label) = std::string(caption);
}

void FakePlatform::SetTextBoxText(ControlId textBox, std::string_view text) {
    Enter(Op::SetTextBoxText, Logged::SetTextBoxText(textBox, text));
    texts.at(textBox) = std::string(text);
}

CheckState FakePlatform::CheckBoxValue(ControlId checkBox) {
    Enter(Op::CheckBoxValue, Logged::CheckBoxValue(checkBox));
    return checkBoxValues.at(checkBox);
}

float FakePlatform::ScreenWidth() {
    Enter(Op::ScreenWidth, Logged::ScreenWidth());
    return screenWidth;
}

float FakePlatform::ScreenHeight() {
    Enter(Op::ScreenHeight, Logged::ScreenHeight());
    return screenHeight;
}

float FakePlatform::TwipsPerPixelX() {
    Enter(Op::TwipsPerPixelX, Logged::TwipsPerPixelX());
    return twipsPerPixelX;
}

float FakePlatform::TwipsPerPixelY() {
    Enter(Op::TwipsPerPixelY, Logged::TwipsPerPixelY());
    return twipsPerPixelY;
}

Answer FakePlatform::ShowMessageBox(std::string_view prompt, std::string_view title,
                                    MessageBoxButtons buttons, MessageBoxIcon icon) {
    Enter(Op::ShowMessageBox, Logged::ShowMessageBox(prompt, title, buttons, icon));
    // With no answer queued, a box that has only an OK button answers Ok and the others answer No.
    Answer answer = buttons == MessageBoxButtons::Ok ? Answer::Ok : Answer::No;
    if (!messageBoxAnswers.empty()) {
        answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
    }
    // Zero means that the box is answered at once: the clock stands still and no events run.
    std::int64_t openMs = 0;
    if (!messageBoxOpenMs.empty()) {
        openMs = messageBoxOpenMs.front();
        messageBoxOpenMs.pop_front();
    }
    // An index, not a reference: a box opened while this one waits is added to the same vector and
    // may move its elements.
    const std::size_t box = messageBoxes.size();
    messageBoxes.push_back(
        {std::string(prompt), std::string(title), buttons, icon, now_, -1, answer});
    if (openMs > 0) {
        // The box's own message loop: what falls due before the answer is
        // delivered now. A box opened inside this one is answered first.
        const std::int64_t answerAt = now_ + openMs;
        ++openMessageBoxes_;
        try {
            // Stops one millisecond early, so what falls due at the moment of the answer waits
            // until the box has closed. A box opened at 1000 for 500 ms delivers events up to
            // 1499, and a timer due at 1500 runs afterwards.
            RunClock(answerAt - 1);
        } catch (...) {
            // A handler inside the box may end the program or fail. Without this step the count
            // would stay up and Click would go on ignoring clicks.
            --openMessageBoxes_;
            throw;
        }
        --openMessageBoxes_;
        // An inner box may have carried the clock past this box's own answer time.
        now_ = std::max(now_, answerAt);
    }
    messageBoxes[box].answeredAt = now_;
    return answer;
}

void FakePlatform::StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                       ShowCommand showCommand) {
    Enter(Op::StartWindowsProgram,
          Logged::StartWindowsProgram(programFile, commandLine, showCommand));
    programsStarted.push_back({std::string(programFile), std::string(commandLine), showCommand});
}

void FakePlatform::EndProgram() {
    Enter(Op::EndProgram, Logged::EndProgram());
    // Set before the throw, so RunClock stops and later events are dropped. The exception then
    // unwinds the calling handler, so the code after the call does not run.
    ended = true;
    for (auto& [id, t] : timers) t.enabled = false;
    throw ProgramEnded{};
}

bool FakePlatform::IsAnotherInstanceRunning() {
    Enter(Op::IsAnotherInstanceRunning, Logged::IsAnotherInstanceRunning());
    return anotherInstanceRunning;
}

ProgramVersion FakePlatform::GetProgramVersion() {
    Enter(Op::GetProgramVersion, Logged::GetProgramVersion());
    return version;
}

const char* NameOf(Op op) {
    switch (op) {
// The shared list of operations expands to one case for each entry, so the names in the log are
// spelled exactly like the enumerators.
#define PALVEX_OPERATION(attributes, result, name, parameters) \
    case Op::name:                                             \
        return #name;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
    }
    return "?";
}

const char* NameOf(Bound bound) {
    switch (bound) {
        case Bound::Left:
            return "Left";
        case Bound::Top:
            return "Top";
        case Bound::Width:
            return "Width";
        case Bound::Height:
            return "Height";
    }
    // Reached only by a value outside the enumeration. Without a default label, a compiler can
    // warn when a new enumerator has no case.
    return "?";
}

const char* NameOf(TimerId timer) {
    switch (timer) {
        case TimerId::Timer1:
            return "Timer1";
        case TimerId::Timer2:
            return "Timer2";
        case TimerId::Timer3:
            return "Timer3";
        case TimerId::Timer4:
            return "Timer4";
        case TimerId::Timer5:
            return "Timer5";
    }
    return "?";
}

const char* NameOf(ControlId control) {
    for (const ControlDesign& design : Form1Design().controls) {
        if (design.id == control) return design.name.data();  // a literal, so it ends in '\0'
    }
    // An id that the design does not contain gives readable text in the log instead of stopping
    // the test.
    return "no such control";
}

const char* NameOf(WindowState state) {
    switch (state) {
        case WindowState::Normal:
            return "Normal";
        case WindowState::Minimized:
            return "Minimized";
        case WindowState::Maximized:
            return "Maximized";
    }
    return "?";
}

namespace Logged {
namespace {

constexpr std::string_view kFailed = " -> failed";

// "Name(a, b, ...)".
std::string Call(Op op, std::initializer_list<std::string> arguments) {
    std::string line = std::string(NameOf(op)) + "(";
    // Empty before the first argument and a comma afterwards, so a call without arguments becomes
    // FocusForm() and one with two becomes EnumDisplaySettingsA(null, 0).
    const char* separator = "";
    for (const std::string& argument : arguments) {
        line += separator + argument;
        separator = ", ";
    }
    return line + ")";
}

}  // namespace

std::string FindWindowA(const char* className, const char* windowName) {
    return Call(Op::FindWindowA, {Quoted(className), Quoted(windowName)});
}

std::string CloseWindow(WindowHandle window) {
    return Call(Op::CloseWindow, {Number(window)});
}

std::string ShowWindow(WindowHandle window, ShowCommand showCommand) {
    // The command is logged as its numeric value, so an expected line must be built from the same
    // enumerator.
    return Call(Op::ShowWindow, {Number(window), Number(static_cast<int>(showCommand))});
}

std::string IsHungAppWindow(WindowHandle window) {
    return Call(Op::IsHungAppWindow, {Number(window)});
}

std::string ShowWindowAsync(WindowHandle window, ShowCommand showCommand) {
    return Call(Op::ShowWindowAsync, {Number(window), Number(static_cast<int>(showCommand))});
}

std::string mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                        std::uint32_t extraInfo) {
    return Call(Op::mouse_event,
                {Number(flags), Number(dx), Number(dy), Number(data), Number(extraInfo)});
}

std::string GetAsyncKeyState(int virtualKey) {
    return Call(Op::GetAsyncKeyState, {Number(virtualKey)});
}

std::string EnumDisplaySettingsA(const char* deviceName, std::uint32_t modeNumber) {
    return Call(Op::EnumDisplaySettingsA, {Quoted(deviceName), Number(modeNumber)});
}

std::string ChangeDisplaySettingsA(std::uint32_t width, std::uint32_t height, std::uint32_t flags) {
    // The size forms one argument: 1024, 768 and 0 give ChangeDisplaySettingsA(1024x768, 0). The
    // parameters are unsigned, so a width of -1 arrives as 4294967295 both here and in an
    // expectation built with this function.
    return Call(Op::ChangeDisplaySettingsA, {Number(width) + "x" + Number(height), Number(flags)});
}

std::string TimerEnabled(TimerId timer) {
    return Call(Op::TimerEnabled, {NameOf(timer)});
}

std::string SetTimerEnabled(TimerId timer, bool enabled) {
    return Call(Op::SetTimerEnabled, {NameOf(timer), enabled ? "true" : "false"});
}

std::string SetFormWindowState(WindowState state) {
    return Call(Op::SetFormWindowState, {NameOf(state)});
}

std::string FocusForm() {
    return Call(Op::FocusForm, {});
}

std::string FormWindowState() {
    return Call(Op::FormWindowState, {});
}

std::string FlashForm() {
    return Call(Op::FlashForm, {});
}

std::string GetLastError() {
    return Call(Op::GetLastError, {});
}

std::string RightsOfWindowProcess(WindowHandle window) {
    return Call(Op::RightsOfWindowProcess, {Number(window)});
}

std::string RestartElevated() {
    return Call(Op::RestartElevated, {});
}

std::string FormBound(Bound bound) {
    return Call(Op::FormBound, {NameOf(bound)});
}

std::string SetFormBound(Bound bound, float twips) {
    return Call(Op::SetFormBound, {NameOf(bound), Number(twips)});
}

std::string SetShapeBound(ControlId shape, Bound bound, float twips) {
    return Call(Op::SetShapeBound, {NameOf(shape), NameOf(bound), Number(twips)});
}

std::string SetLabelCaption(ControlId label, std::string_view caption) {
    return Call(Op::SetLabelCaption, {NameOf(label), Quoted(caption)});
}

std::string SetTextBoxText(ControlId textBox, std::string_view text) {
    return Call(Op::SetTextBoxText, {NameOf(textBox), Quoted(text)});
}

std::string CheckBoxValue(ControlId checkBox) {
    return Call(Op::CheckBoxValue, {NameOf(checkBox)});
}

std::string ScreenWidth() {
    return Call(Op::ScreenWidth, {});
}

std::string ScreenHeight() {
    return Call(Op::ScreenHeight, {});
}

std::string TwipsPerPixelX() {
    return Call(Op::TwipsPerPixelX, {});
}

std::string TwipsPerPixelY() {
    return Call(Op::TwipsPerPixelY, {});
}

// The style as one number, buttons and icon together, as MessageBoxA takes it.
std::string ShowMessageBox(std::string_view prompt, std::string_view title,
                           MessageBoxButtons buttons, MessageBoxIcon icon) {
    // The style bits are combined with OR, so a different button set or icon shows as a different
    // number at the end of the line.
    return Call(Op::ShowMessageBox,
                {Quoted(prompt), Quoted(title),
                 Number(static_cast<unsigned>(buttons) | static_cast<unsigned>(icon))});
}

std::string StartWindowsProgram(std::string_view programFile, std::string_view commandLine,
                                ShowCommand showCommand) {
    return Call(Op::StartWindowsProgram,
                {Quoted(programFile), Quoted(commandLine), Number(static_cast<int>(showCommand))});
}

std::string EndProgram() {
    return Call(Op::EndProgram, {});
}

std::string IsAnotherInstanceRunning() {
    return Call(Op::IsAnotherInstanceRunning, {});
}

std::string GetProgramVersion() {
    return Call(Op::GetProgramVersion, {});
}

// Adds the same suffix that Enter puts on a failing call, so a test can write Failed(FocusForm())
// as its expected line.
std::string Failed(std::string call) {
    return std::move(call) + std::string(kFailed);
}

bool IsFailed(std::string_view line) {
    // The length is checked first, because for a line shorter than the suffix the subtraction
    // would wrap around and substr would throw.
    return line.size() >= kFailed.size() && line.substr(line.size() - kFailed.size()) == kFailed;
}

// The opening bracket must follow the name at once. Otherwise a search for ShowWindow would also
// find the lines of ShowWindowAsync. The strict length check ensures that there is a character to
// compare.
bool IsCallTo(std::string_view line, Op op) {
    const std::string_view name = NameOf(op);
    return line.size() > name.size() && line.substr(0, name.size()) == name &&
           line[name.size()] == '(';
}

}  // namespace Logged

}  // namespace palvex::fake
