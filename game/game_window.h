// The game window, as the toggle and the watcher look it up: any top-level
// window whose whole title is this, whatever its class.
#pragma once

namespace palvex {

inline constexpr const char* kGameWindowTitle = "CrossFire";

}  // namespace palvex
