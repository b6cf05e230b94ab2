// The calls that the tool makes in more than one handler, written as the fake
// logs them, for the tests and the model alike.
#pragma once

#include <string>

#include "tests/fake/fake_platform.h"

namespace palvex::fake::calls {

// The whole title of the game's window.
inline constexpr char kGameTitle[] = "CrossFire";

// The F9 poll's and the watcher's search for the game's window.
inline std::string LookUpTheGame() {
    return Logged::FindWindowA(nullptr, kGameTitle);
}

// One left click where the cursor is: the button pressed and released in one call.
inline std::string LeftClick() {
    return Logged::mouse_event(kMouseLeftDown | kMouseLeftUp, 0, 0, 0, 0);
}

inline std::string MinimizeTheTool() {
    return Logged::SetFormWindowState(WindowState::Minimized);
}

// Yes and No, no icon, Yes the default; the plain ASCII question mark.
inline std::string CloseQuestion() {
    return Logged::ShowMessageBox("真的要退出吗?", "提示", MessageBoxButtons::YesNo,
                                  MessageBoxIcon::None);
}

// Yes and No, the warning icon: the tool offers to restart itself with
// administrator rights.
inline std::string RestartQuestion() {
    return Logged::ShowMessageBox(
        "游戏以管理员身份运行，本工具需要同样的权限才能最小化和显示它。"
        "现在以管理员身份重新启动本工具吗？",
        "提示", MessageBoxButtons::YesNo, MessageBoxIcon::Warning);
}

}  // namespace palvex::fake::calls
