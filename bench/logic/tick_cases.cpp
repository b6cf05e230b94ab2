#include "bench/logic/tick_cases.h"

#include <algorithm>
#include <limits>
#include <span>
#include <tuple>

#include "bench/reference/press_steps.h"
#include "display/display_mode_switcher.h"

namespace palvex::bench {
namespace {

// Any nonzero value would do: the rig answers 0 when the scene has no game window.
constexpr WindowHandle kGameWindow = 0x00010ABC;
constexpr std::int32_t kDesktopWidthPx = 1024;
constexpr std::int32_t kDesktopHeightPx = 768;
constexpr std::int32_t kGameWidthPx = 800;
constexpr std::int32_t kGameHeightPx = 600;

// A plausible list: sizes, depths and rates in turn, the game's mode last. The
// switcher never compares them; only the length matters to it.
void SetModeList(LeanAnswers& answers, int count) {
    struct Mode {
        std::int32_t width, height, bitsPerPel, frequency;
    };
    constexpr std::array<Mode, 8> kCycle = {{{640, 480, 8, 60},
                                             {640, 480, 32, 60},
                                             {1024, 768, 16, 60},
                                             {1024, 768, 32, 75},
                                             {1280, 720, 32, 60},
                                             {1280, 1024, 32, 75},
                                             {1600, 900, 32, 60},
                                             {1920, 1080, 32, 60}}};
    auto record = [](const Mode& m) {
        DEVMODEA mode{};
        mode.dmSize = static_cast<std::int16_t>(sizeof(DEVMODEA));
        mode.dmFields = kDmPelsWidth | kDmPelsHeight;
        mode.dmPelsWidth = m.width;
        mode.dmPelsHeight = m.height;
        mode.dmBitsPerPel = m.bitsPerPel;
        mode.dmDisplayFrequency = m.frequency;
        return mode;
    };
    // The loop below fills modeCycle by index from kCycle, so the two lengths must stay equal.
    static_assert(kCycle.size() == std::tuple_size_v<decltype(LeanAnswers::modeCycle)>);
    for (std::size_t i = 0; i < kCycle.size(); ++i) answers.modeCycle[i] = record(kCycle[i]);
    // The last mode is kept apart from the cycle, so a list of any length needs just these nine
    // records and a count.
    answers.lastMode = record({kGameWidthPx, kGameHeightPx, 32, 60});
    answers.modeCount = static_cast<std::uint32_t>(count);
}

// What the press's steps ask of the tool's platform, C1 checked and the game
// answering, with `modeCount` modes listed: the reaction limit makes the
// Win32 calls of the same steps.
void AddPressCalls(CallCounts& calls, std::span<const PressStep> steps, int modeCount) {
    const auto switchCalls = [&] {
        calls.EnumDisplaySettingsA += static_cast<std::uint64_t>(modeCount) + 1;
        ++calls.ChangeDisplaySettingsA;
    };
    for (const PressStep step : steps) {
        switch (step) {
            case PressStep::AskIfGameHung:
                ++calls.IsHungAppWindow;
                break;
            case PressStep::MinimizeGame:
                ++calls.CloseWindow;
                break;
            case PressStep::ReadC1:
                ++calls.CheckBoxValue;
                break;
            case PressStep::SwitchIfC1ToDesktop:
            case PressStep::SwitchToGameMode:
                switchCalls();
                break;
            case PressStep::FocusTool:
                ++calls.FocusForm;
                break;
            case PressStep::MinimizeTool:
                ++calls.SetFormWindowState;
                break;
            case PressStep::ArmDelayedClick:
                ++calls.SetTimerEnabled;
                break;
            case PressStep::MaximizeGame:
                ++calls.ShowWindow;
                break;
            case PressStep::Click:
                ++calls.mouse_event;
                break;
        }
    }
}

// The calls are for two ticks, not one. The mode count stays 0, so a case that switches the
// display must set it afterwards, as Timer1/press does.
TickCase Case(std::string name, TimerId timer, bool gameWindow, bool keyDown, CallCounts calls) {
    return {std::move(name), Measured::TimerTick, timer, gameWindow, keyDown, 0, calls};
}

}  // namespace

const std::vector<TickCase>& TimerCases() {
    static const std::vector<TickCase> cases = [] {
        std::vector<TickCase> list;
        // Timer1 polls: the lock-out timer, the game window, F9.
        CallCounts poll;
        poll.TimerEnabled = 2;
        poll.FindWindowA = 2;
        poll.GetAsyncKeyState = 2;
        list.push_back(Case("Timer1/idle", TimerId::Timer1, false, false, poll));
        list.push_back(Case("Timer1/game", TimerId::Timer1, true, false, poll));
        // F9 held: the ticks take turns to show the game at 800 x 600 and to
        // minimize it, restoring the desktop's size (C1 checked), each press
        // the steps that the reaction limit takes too.
        TickCase press = Case("Timer1/press", TimerId::Timer1, true, true, poll);
        press.modeCount = 10;
        AddPressCalls(press.perTwoTicks, kMinimizePress, press.modeCount);
        AddPressCalls(press.perTwoTicks, kShowPress, press.modeCount);
        list.push_back(press);

        // The watcher looks once a tick; it acts when what it waits for is there.
        CallCounts look;
        look.FindWindowA = 2;
        CallCounts minimizeAndSwap = look;
        minimizeAndSwap.SetFormWindowState = 2;
        minimizeAndSwap.SetTimerEnabled = 4;
        CallCounts swap = look;
        swap.SetTimerEnabled = 4;
        list.push_back(Case("Timer4/no_game", TimerId::Timer4, false, false, look));
        list.push_back(Case("Timer4/game", TimerId::Timer4, true, false, minimizeAndSwap));
        list.push_back(Case("Timer5/game", TimerId::Timer5, true, false, look));
        list.push_back(Case("Timer5/no_game", TimerId::Timer5, false, false, swap));
        return list;
    }();
    return cases;
}

TickCase SwitchCase(int modeCount) {
    TickCase c;
    c.name = "SetDisplayResolution/" + std::to_string(modeCount);
    c.measured = Measured::Switch;
    c.modeCount = modeCount;
    // The walk ends at the first index past the list, or at the last index it can name.
    const std::uint64_t indexes = std::numeric_limits<std::int16_t>::max() + 1;
    // For 1000 modes this is 2 * 1001 = 2002. For 32768 modes the index limit wins over 32769,
    // giving 2 * 32768 = 65536.
    c.perTwoTicks.EnumDisplaySettingsA =
        2 * std::min<std::uint64_t>(static_cast<std::uint64_t>(modeCount) + 1, indexes);
    c.perTwoTicks.ChangeDisplaySettingsA = 2;
    return c;
}

std::vector<TickCase> AllCases() {
    std::vector<TickCase> cases = TimerCases();
    for (int count : kSwitchModeCounts) cases.push_back(SwitchCase(count));
    return cases;
}

std::string_view MeasuredFunction(const TickCase& tickCase) {
    return tickCase.measured == Measured::TimerTick
               ? "palvex::Form1::OnTimer(palvex::TimerId)"
               : "palvex::Module1::SetDisplayResolution(palvex::PlatformOperations&, int, int)";
}

Rig::Rig(const TickCase& c) : tickCase(c) {
    platform.answers.window = c.gameWindow ? kGameWindow : 0;
    platform.answers.keyDown = c.keyDown;
    platform.answers.checkBoxValue = CheckState::Checked;
    SetModeList(platform.answers, c.modeCount);
    form.State().desktopWidthPx = kDesktopWidthPx;
    form.State().desktopHeightPx = kDesktopHeightPx;
    // The game window's rights are read once, at the first look that finds it;
    // every tick measured comes after that one.
    if (c.gameWindow) form.State().reach = GameReach{.window = kGameWindow, .rightsRead = true};
}

void Rig::Tick() {
    if (tickCase.measured == Measured::TimerTick) {
        form.OnTimer(tickCase.timer);
    } else {
        module1.SetDisplayResolution(platform, kGameWidthPx, kGameHeightPx);
    }
}

std::string Rig::Check(std::uint64_t ticks) const {
    if (ticks % 2 != 0) return "the check needs an even number of ticks";
    const std::uint64_t pairs = ticks / 2;
    const CallCounts& want = tickCase.perTwoTicks;
    const CallCounts& got = platform.calls;
    std::string wrong;
    auto compare = [&](const char* name, std::uint64_t w, std::uint64_t g) {
        if (w * pairs == g) return;
        wrong += std::string(wrong.empty() ? "" : ", ") + name + " " + std::to_string(g) +
                 " times, not " + std::to_string(w * pairs);
    };
#define PALVEX_OPERATION(attributes, result, name, parameters) compare(#name, want.name, got.name);
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION
    return wrong;
}

}  // namespace palvex::bench
