// The ticks that the benchmarks and the callgrind driver measure: each with the
// scene it runs in on the lean platform and what it must ask of that platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool_window.h"
#include "bench/logic/lean_platform.h"

namespace palvex::bench {

// A timer tick goes in as the window framework delivers it, through
// Form1::OnTimer; a switch case is Module1::SetDisplayResolution alone, asked
// for 800 x 600 on a list whose last mode is that one.
enum class Measured { TimerTick, Switch };

struct TickCase {
    std::string name;
    Measured measured = Measured::TimerTick;
    TimerId timer = TimerId::Timer1;
    bool gameWindow = false;
    bool keyDown = false;
    int modeCount = 0;
    CallCounts perTwoTicks;  // what two ticks in a row ask of the platform
};

// The mode-list lengths of the switch cases. 32768 is the most that its 16-bit
// index can walk.
inline constexpr std::array<int, 4> kSwitchModeCounts = {10, 100, 1000, 32768};

const std::vector<TickCase>& TimerCases();
TickCase SwitchCase(int modeCount);
std::vector<TickCase> AllCases();

// The callgrind name of the function one tick of the case is a call of.
std::string_view MeasuredFunction(const TickCase& tickCase);

// The lean platform and a Form1 on it, set up for one case. Form1 is as it is
// before OnLoad except for the desktop size that start-up would record.
class Rig {
public:
    explicit Rig(const TickCase& tickCase);
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void Tick();
    // Empty when the ticks run so far (an even number) asked of the platform what
    // they should; otherwise what went wrong.
    std::string Check(std::uint64_t ticks) const;

    const TickCase& tickCase;
    LeanPlatform platform;
    Form1 form{platform};
    Module1 module1;  // the switch cases' own, apart from the form's
};

}  // namespace palvex::bench
