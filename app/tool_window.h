// Form1, the tool's only window: the object that receives every event and owns
// the tool state. Its handlers are short straight sequences of steps; the
// game-window control lives in game/, the display switcher in display/.
#pragma once

#include <string_view>

#include "app/tool_state.h"
#include "display/display_mode_switcher.h"
#include "platform/form_events.h"
#include "platform/platform_operations.h"

namespace palvex {

class Form1 final : public FormEvents {
public:
    explicit Form1(PlatformOperations& platform) : platform_(platform) {}

    void OnLoad() override;
    void OnResize() override;
    void OnCloseRequest(bool& cancel) override;
    void OnClick(ControlId control) override;
    void OnTimer(TimerId timer) override;
    void OnDpiChanged(NormalSize normal) override;

    ToolState& State() { return state_; }
    const ToolState& State() const { return state_; }

private:
    void StartUp();
    void LockSize();
    void SaveSize();
    void KeepSize(NormalSize normal);
    void AskBeforeClosing(bool& cancel);
    void Minimize();
    void OpenWebsite();
    void Centre();
    void AfterWatcherLook();
    void AskIfDue();
    void AskToRestartElevated();

    // Every event runs inside this: a failure that leaves a handler is reported
    // once by the program-wide handler, which then ends the program.
    template <class Handler>
    void Handle(Handler&& handler);
    void EndAfterUnexpectedFailure(std::string_view what);

    PlatformOperations& platform_;
    ToolState state_;
    Module1 module1_;  // the display switcher's record, for the life of the window
    bool startedUp_ = false;
    bool asking_ = false;            // the close question or the restart question is open
    bool askAtNextPoll_ = false;     // the window came back with the restart question due
    int resizeDepth_ = 0;            // resizes being handled, one inside another
    bool watcherHasLooked_ = false;  // the watcher's first look since start-up is made
    bool reportingFailure_ = false;  // the program-wide handler's box is open
};

}  // namespace palvex
