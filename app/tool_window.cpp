#include "app/tool_window.h"

#include <exception>
#include <string>

namespace palvex {

template <class Handler>
void Form1::Handle(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        EndAfterUnexpectedFailure(failure.what());
    }
}

void Form1::EndAfterUnexpectedFailure(std::string_view what) {
    const std::string message =
        "PalvexCF 遇到意外错误，即将退出。\nPalvexCF met an unexpected error and will close.\n\n" +
        std::string(what);
    GuardedStep([&] { platform_.ShowMessageBox(message, "PalvexCF", MB_OK | MB_ICONERROR); });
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
    Handle([&] {});
}

void Form1::OnCloseRequest(bool& cancel) {
    Handle([&] { cancel = false; });
}

void Form1::OnClick(ControlId control) {
    Handle([&] { (void)control; });
}

void Form1::OnTimer(TimerId timer) {
    Handle([&] {
        switch (timer) {
            case TimerId::Timer1:
            case TimerId::Timer2:
            case TimerId::Timer3:
            case TimerId::Timer4:
            case TimerId::Timer5:
                break;
        }
    });
}

}  // namespace palvex
