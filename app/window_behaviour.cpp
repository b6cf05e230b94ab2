// Form1 looking after itself: the size lock, the centring, the close question,
// the minimize button and the website link.
#include <string>

#include "app/conversions.h"
#include "app/form1_design.h"
#include "app/tool_window.h"

namespace palvex {

// Guarded. Width before height, as two changes. Each change raises the resize
// event again inside the call; that run finds the dimension equal, so it ends.
void Form1::LockSize() {
    auto& p = platform_;
    const ToolState& s = state_;
    GuardedStep([&] {
        // Any difference counts, even a fraction of a twip.
        if (double{p.FormBound(Bound::Width)} != static_cast<double>(s.savedFormWidth)) {
            p.SetFormBound(Bound::Width, static_cast<float>(s.savedFormWidth));
        }
    });
    GuardedStep([&] {
        if (double{p.FormBound(Bound::Height)} != static_cast<double>(s.savedFormHeight)) {
            p.SetFormBound(Bound::Height, static_cast<float>(s.savedFormHeight));
        }
    });
}

// Guarded, after a DPI change: the size to keep, rounded as at start-up, is
// the window's normal size in the new DPI's twips. Under Wine the frame keeps
// its pixels at any DPI, so the outer size in twips changes with the DPI even
// though the client area keeps its twips.
void Form1::KeepSize(NormalSize normal) {
    auto& s = state_;
    GuardedStep([&] { s.savedFormHeight = RoundHalfToEven(normal.height); });
    GuardedStep([&] { s.savedFormWidth = RoundHalfToEven(normal.width); });
}

// Unguarded: a failure here is the program-wide handler's. The question's own
// message loop delivers further close requests (and logoff queries) while it
// is open: those are cancelled without a second question, the open one decides.
void Form1::AskBeforeClosing(bool& cancel) {
    if (asking_) {
        cancel = true;
        return;
    }
    asking_ = true;
    // No icon, and Yes is the default button. A box that cannot be shown ends
    // the program, so asking_ needs no reset on that path.
    const Answer answer = platform_.ShowMessageBox("真的要退出吗?", "提示",
                                                   MessageBoxButtons::YesNo, MessageBoxIcon::None);
    asking_ = false;
    if (answer == Answer::Yes) platform_.EndProgram();  // at once: nothing is restored
    cancel = true;
}

// Unguarded. The size lock that runs on the resize this raises finds the
// restored size unchanged.
void Form1::Minimize() {
    platform_.SetFormWindowState(WindowState::Minimized);
}

// Guarded: a link that cannot be opened is not worth a word. The platform runs
// the Explorer of the Windows folder, never one planted beside the tool.
void Form1::OpenWebsite() {
    GuardedStep([&] {
        platform_.StartWindowsProgram(
            "explorer.exe", "explorer.exe " + std::string(kWebsiteAddress), ShowCommand::Normal);
    });
}

// Guarded, on Timer3. Sizes are read afresh so a changed display mode counts.
// Half twips are handed over as they are, and a window larger than the screen
// gets a negative position; a minimized or maximized window refuses both.
void Form1::Centre() {
    auto& p = platform_;
    GuardedStep([&] {
        const double screen = p.ScreenWidth();
        const double window = p.FormBound(Bound::Width);
        p.SetFormBound(Bound::Left, static_cast<float>((screen - window) / 2));
    });
    GuardedStep([&] {
        const double screen = p.ScreenHeight();
        const double window = p.FormBound(Bound::Height);
        p.SetFormBound(Bound::Top, static_cast<float>((screen - window) / 2));
    });
}

}  // namespace palvex
