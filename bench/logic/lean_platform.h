// A platform for measuring the logic: fixed answers set beforehand and one
// counter per operation, nothing else, so that what a tick costs is the logic's
// own. No call allocates, logs, throws or looks at the clock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex::bench {

// How often each operation was called, one counter a row of platform_operations.def.
struct CallCounts {
#define PALVEX_OPERATION(attributes, result, name, parameters) std::uint64_t name = 0;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION

    std::uint64_t Total() const;
    bool operator==(const CallCounts&) const = default;
};

// The answers, the same on every call whatever the arguments.
struct LeanAnswers {
    WindowHandle window = 0;    // FindWindowA, for any title; 0: no such window
    bool keyDown = false;       // GetAsyncKeyState, for any key
    bool hung = false;          // IsHungAppWindow, for any window
    bool timerEnabled = false;  // TimerEnabled, for any timer
    CheckState checkBoxValue = CheckState::Unchecked;  // CheckBoxValue, for any check box
    // EnumDisplaySettingsA's list: modeCount modes, the last of them lastMode and
    // the others modeCycle's in turn, so that a long list stays in the cache and
    // its length alone shows in the cost.
    std::uint32_t modeCount = 0;
    std::array<DEVMODEA, 8> modeCycle{};
    DEVMODEA lastMode{};
};

// Every override is defined out of line in lean_platform.cpp, so that each is
// a function of its own that callgrind can tell apart from the logic.
class LeanPlatform final : public PlatformOperations {
public:
    LeanAnswers answers;
    CallCounts calls;

#define PALVEX_OPERATION(attributes, result, name, parameters) \
    attributes result name parameters override;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
};

}  // namespace palvex::bench
