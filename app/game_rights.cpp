// Form1 beside a game that runs with higher rights than the tool's: such a game
// refuses the tool's commands, so the tool says so and offers to restart
// itself with the rights it needs. It asks once per game window, at once when
// the game is already up at start-up, otherwise the next time the player
// brings the tool's window back: never over a full-screen game.
#include <string_view>

#include "app/tool_window.h"

namespace palvex {
namespace {

constexpr std::string_view kRightsQuestion =
    "游戏以管理员身份运行，本工具需要同样的权限才能最小化和显示它。"
    "现在以管理员身份重新启动本工具吗？";

}  // namespace

// Guarded, after each look of the watcher. The game's rights are asked for
// once per game window; a process that cannot be opened proves nothing, so
// only a refused command counts then. The facts go with the window.
void Form1::AfterWatcherLook() {
    auto& p = platform_;
    auto& s = state_;
    const bool firstLook = !watcherHasLooked_;
    watcherHasLooked_ = true;
    if (s.gameWindow == 0) {
        s.reach = GameReach{};
        return;
    }
    GameReach& reach = ReachOf(s, s.gameWindow);
    if (reach.rightsRead) return;
    reach.rightsRead = true;
    ProcessRights rights = ProcessRights::Unknown;
    GuardedStep([&] { rights = p.RightsOfWindowProcess(s.gameWindow); });
    if (rights != ProcessRights::Higher || reach.outOfReach) return;
    reach.outOfReach = true;
    reach.questionDue = true;
    if (firstLook) {
        AskToRestartElevated();
    } else {
        // The watcher has minimized the tool: its button says it.
        GuardedStep([&] { p.FlashForm(); });
    }
}

// Guarded, on each resize: the window brought back asks the question due, at
// the next F9 poll, outside the resize: whoever restored the window may be
// waiting for the resize to be handled.
void Form1::AskIfDue() {
    if (!state_.reach.questionDue || asking_) return;
    WindowState shown = WindowState::Minimized;
    GuardedStep([&] { shown = platform_.FormWindowState(); });
    if (shown == WindowState::Normal) askAtNextPoll_ = true;
}

// Guarded, and modal as the close question is: while it is open a close
// request is cancelled without a second question. On Yes the new copy takes
// over and this one ends; declined or failed, the tool goes on as before.
void Form1::AskToRestartElevated() {
    auto& p = platform_;
    auto& r = state_.reach;
    // The close question is open: asked when the window next comes back.
    if (asking_ || !r.questionDue) return;
    r.questionDue = false;
    r.asked = true;
    asking_ = true;
    Answer answer = Answer::No;
    GuardedStep([&] {
        answer = p.ShowMessageBox(kRightsQuestion, "提示", MessageBoxButtons::YesNo,
                                  MessageBoxIcon::Warning);
    });
    asking_ = false;
    if (answer != Answer::Yes) return;
    GuardedStep([&] {
        if (p.RestartElevated()) p.EndProgram();
    });
}

}  // namespace palvex
