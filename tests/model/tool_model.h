// A reference model of the tool for the random-sequence test, written from the
// rules of each handler rather than from the tool's code: the F9 toggle (Shown,
// Click pending, Hidden), the game-window watcher (Start, Waiting, Present), the
// window's size lock and centring, the close question, the two buttons, the
// game with higher rights than the tool's (its rights read once per window, the
// refused minimize, the flash, the restart question and its answers), and the
// program-wide end after an unguarded failure.
//
// Message boxes are modal: an event that opens one (the close question, the
// report of a failure) is told in two parts, the calls up to the box and, once
// the box is answered, the calls after it (BoxAnswered). Between the two, the
// box's message loop goes on delivering events:
// - under the close question or the restart question, the timers, the size
//   lock and the watcher work as ever (the game comes first); a further close
//   request or logoff query makes no call and is cancelled: the open question
//   decides;
// - under the report of a failure, no handler acts at all, and a close request
//   is cancelled: the report ends the program once it is answered;
// - under either, the form is disabled and no click reaches it.
//
// It also keeps its own picture of the surroundings the tool sees through the
// fake platform: top-level windows, F9, C1, the tool window's state and
// geometry, the display, queued message-box answers and operations set to fail.
// The test applies every change of the surroundings to both; for each event
// that the fake delivers, the model says which calls the tool must make, in
// order, written the way the fake logs them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform_operations.h"
#include "tests/fake/fake_platform.h"

namespace palvex::model {

// Stands in the expected calls for the program-wide handler's error box, whose
// wording is the tool's own; any ShowMessageBox(..., "PalvexCF", 16) matches it.
inline constexpr char kAnyErrorBox[] = "<error box>";

struct GameWindow {
    std::string title;
    WindowState state = WindowState::Normal;
    int clicks = 0;
    bool hung = false;                // its thread takes no messages
    std::vector<ShowCommand> queued;  // show commands it takes when it wakes
    bool elevated = false;            // refuses the tool's commands unless the tool is elevated
    bool tokenUnreadable = false;     // its rights cannot be read
};

// What the tool is given when it starts.
struct Start {
    fake::Rect form;  // outer bounds, twips
    std::int32_t displayWidth = 0, displayHeight = 0;
    float twipsPerPixelX = 15, twipsPerPixelY = 15;
    int displayModeCount = 0;
    fake::PixelSize framePx;  // the window's frame, which keeps its pixels at any DPI
    fake::Rect iconicPx;      // the window's bounds while minimized, in pixels
};

class ToolModel {
public:
    // The tool just after its start-up procedure has run.
    explicit ToolModel(const Start& start);

    // Changes of the surroundings, made by the player or by other programs.
    void AddWindow(WindowHandle window, std::string title, bool elevated = false,
                   bool tokenUnreadable = false);
    void SetToolElevated() { toolElevated_ = true; }
    void SetDeclineElevation(bool decline) { declineElevation_ = decline; }
    void RemoveWindow(WindowHandle window);
    void ActivateWindow(WindowHandle window);  // the player switches to it
    void HangWindow(WindowHandle window) { windows_.at(window).hung = true; }
    void WakeWindow(WindowHandle window);
    void SetF9Down(bool down) { f9Down_ = down; }
    void SetC1(CheckState value) { c1_ = value; }
    void MoveForm(Bound bound, float twips) { form_[bound] = twips; }  // no event
    void ResizeFormFromOutside(Bound bound, float twips) { form_[bound] = twips; }
    bool RestoreFormFromOutside();  // true when that raises a resize
    // The scaling changes under the window: true when that raises a DPI
    // change (the DPI was another).
    bool ChangeDpi(int dpi);
    // The DPI Windows gives the screen at each display size from now on.
    void SetDpiAtDisplaySize(std::vector<fake::FakePlatform::DpiAtSize> dpis) {
        dpiAtDisplaySize_ = std::move(dpis);
    }
    void QueueAnswer(Answer button) { answers_.push_back(button); }
    void FailNext(fake::Op op) { failing_.insert(op); }

    // Events, as the window framework delivers them. Each returns the calls
    // the tool must make, in order. now is the virtual time in ms.
    std::vector<std::string> Timer(TimerId timer, std::int64_t now);
    std::vector<std::string> Resize();
    std::vector<std::string> Click(ControlId control);
    std::vector<std::string> CloseRequest(bool& cancel);
    std::vector<std::string> DpiChanged();

    // The innermost open box is answered: the calls its event makes after it.
    std::vector<std::string> BoxAnswered();
    std::size_t OpenBoxes() const { return openBoxes_.size(); }

    // What the tool and its surroundings should look like now.
    std::int32_t desktopWidthPx = 0, desktopHeightPx = 0;
    std::int32_t savedFormWidth = 0, savedFormHeight = 0;
    Boolean gameInFront = kFalse;
    WindowHandle gameWindow = 0;
    bool TimerEnabled(TimerId timer) const { return enabled_.at(timer); }
    WindowState formState() const { return formState_; }
    fake::Rect form() const { return form_; }  // in the normal state
    float twipsPerPixel() const { return twipsPerPixelX_; }
    std::int32_t displayWidth() const { return displayWidth_; }
    std::int32_t displayHeight() const { return displayHeight_; }
    const std::map<WindowHandle, GameWindow>& windows() const { return windows_; }
    int mouseClicks() const { return mouseClicks_; }
    // CloseWindow or ShowWindow called on a hung window: the tool would wait
    // there until it wakes. Only a hang test that failed lets that happen.
    int callsWaitingOnHungWindows() const { return callsWaitingOnHungWindows_; }
    int programsStarted() const { return programsStarted_; }
    int flashes() const { return flashes_; }
    int restarts() const { return restarts_; }
    bool ended() const { return ended_; }

    // Something the model itself found wrong with an event (a tick of a timer
    // that should be stopped, a delayed click at the wrong moment); empty if none.
    std::string complaint;

private:
    // Records a call; false when the surroundings make it fail.
    bool Call(fake::Op op, std::string entry);
    Answer NextAnswer(Answer otherwise);
    bool QuestionOpen() const;
    bool ReportingFailure() const;
    void EndAfterUnexpectedFailure();
    void EndProgram();

    void Poll(std::int64_t now);  // Timer1
    void DelayedClick();          // Timer2
    void Centre();                // Timer3
    bool WaitForGame();           // Timer4; false when it failed
    bool WaitForNoGame();         // Timer5; false when it failed
    void AfterWatcherLook();      // the game's rights, once per window
    void RaisedResize();          // a resize raised by a change of the window
    void AskIfDue();              // the window back: the question due
    void AskToRestart();
    void Flash();
    bool HandOver(TimerId to, TimerId from);  // false when it failed
    void LockSize();                          // every resize
    void KeepSize();                          // every DPI change
    float FormBound(Bound bound) const;       // what the window answers in its state
    bool SetFormBound(Bound bound, float twips);
    void SetFormState(WindowState state);
    void SetDisplayResolution(std::int32_t width, std::int32_t height);
    bool GiveShowCommand(WindowHandle game, ShowCommand command);  // true: refused
    bool Refuses(const GameWindow& game);
    void TakeShowCommand(WindowHandle window, ShowCommand command);
    void SetTimer(TimerId timer, bool enabled, std::int64_t now);
    WindowHandle LookUpGame() const;
    void LeftClick();
    float screenWidth() const { return static_cast<float>(displayWidth_) * twipsPerPixelX_; }
    float screenHeight() const { return static_cast<float>(displayHeight_) * twipsPerPixelY_; }

    struct OpenBox {
        bool question = false;  // else the report of a failure
        Answer answer = Answer::Ok;
        bool restart = false;  // the question to restart with administrator rights
    };

    // What the tool knows of one game window's reach, begun afresh for each.
    struct Reach {
        WindowHandle window = 0;
        bool rightsRead = false;
        bool outOfReach = false;
        bool asked = false;
        bool questionDue = false;
    };

    std::vector<std::string> calls_;
    std::vector<OpenBox> openBoxes_;  // innermost last
    std::map<TimerId, bool> enabled_;
    std::int64_t timer2ArmedAt_ = 0;
    std::int64_t now_ = 0;

    std::map<WindowHandle, GameWindow> windows_;
    WindowHandle active_ = 0;
    bool f9Down_ = false;
    CheckState c1_ = CheckState::Checked;
    WindowState formState_ = WindowState::Normal;
    fake::Rect form_;
    std::int32_t displayWidth_ = 0, displayHeight_ = 0;
    float twipsPerPixelX_ = 15, twipsPerPixelY_ = 15;
    int displayModeCount_ = 0;
    fake::PixelSize framePx_;
    fake::Rect iconicPx_;
    std::vector<fake::FakePlatform::DpiAtSize> dpiAtDisplaySize_;
    std::deque<Answer> answers_;
    std::set<fake::Op> failing_;
    int mouseClicks_ = 0;
    int callsWaitingOnHungWindows_ = 0;
    int programsStarted_ = 0;
    bool ended_ = false;
    Reach reach_;
    bool watcherHasLooked_ = false;
    int resizeDepth_ = 0;
    bool askAtNextPoll_ = false;
    bool toolElevated_ = false;
    bool declineElevation_ = false;
    std::uint32_t lastError_ = 0;
    int flashes_ = 0;
    int restarts_ = 0;
};

}  // namespace palvex::model
