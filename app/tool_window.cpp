#include "app/tool_window.h"

#include <exception>
#include <string>

#include "game/game_window_watcher.h"
#include "game/hotkey_toggle.h"

namespace palvex {

template <class Handler>
void Form1::Handle(Handler&& handler) {
    if (reportingFailure_) return;  // the program is about to end: nothing acts any more
    try {
        handler();
    } catch (const std::exception& failure) {
        EndAfterUnexpectedFailure(failure.what());
    }
}

// The report's message loop still delivers ticks and close requests.
void Form1::EndAfterUnexpectedFailure(std::string_view what) {
    reportingFailure_ = true;
    const std::string message = std::string(kUnexpectedFailureText) + "\n\n" + std::string(what);
    GuardedStep([&] {
        (void)platform_.ShowMessageBox(message, kProgramName, MessageBoxButtons::Ok,
                                       MessageBoxIcon::Error);
    });
    platform_.EndProgram();
}

void Form1::OnLoad() {
    Handle([&] {
        StartUp();
        startedUp_ = true;
    });
}

void Form1::OnResize() {
    // A resize that arrives while the window is still being created is not ours.
    if (!startedUp_) return;
    // The question waits for the outermost resize: the size lock's own changes
    // raise resizes inside it.
    ++resizeDepth_;
    Handle([&] { LockSize(); });
    --resizeDepth_;
    if (resizeDepth_ == 0) Handle([&] { AskIfDue(); });
}

// The size lock keeps the normal size the window has in the new DPI's twips.
// It comes with the event: while the window is minimized, its bounds are the
// icon's, and the size to keep is the one it comes back with.
void Form1::OnDpiChanged(NormalSize normal) {
    if (!startedUp_) return;  // start-up measures the window itself
    Handle([&] { KeepSize(normal); });
}

void Form1::OnCloseRequest(bool& cancel) {
    // The report ends the program once it is read; until then the window stays.
    if (reportingFailure_) cancel = true;
    Handle([&] { AskBeforeClosing(cancel); });
}

void Form1::OnClick(ControlId control) {
    Handle([&] {
        if (control == ControlId::Command3) Minimize();
        if (control == ControlId::Label3) OpenWebsite();
    });
}

void Form1::OnTimer(TimerId timer) {
    Handle([&] {
        switch (timer) {
            case TimerId::Timer1:
                Timer1Tick(platform_, state_, module1_);
                if (askAtNextPoll_) {
                    askAtNextPoll_ = false;
                    AskToRestartElevated();
                }
                break;
            case TimerId::Timer2:
                Timer2Tick(platform_);
                break;
            case TimerId::Timer3:
                Centre();
                break;
            case TimerId::Timer4:
                Timer4Tick(platform_, state_);
                AfterWatcherLook();
                break;
            case TimerId::Timer5:
                Timer5Tick(platform_, state_);
                AfterWatcherLook();
                break;
        }
    });
}

}  // namespace palvex
