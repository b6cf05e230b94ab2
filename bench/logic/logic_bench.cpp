// Google Benchmark cases for the logic's ticks on the lean platform: the time
// of one tick, the heap allocations it makes and the platform calls it makes
// (both per tick, as counters), and how SetDisplayResolution grows with the
// length of the mode list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/logic/allocation_counter.h"
#include "bench/logic/tick_cases.h"
#include "display/display_mode_switcher.h"

namespace palvex::bench {
namespace {

void ReportPerTick(benchmark::State& state, std::uint64_t allocations,
                   const LeanPlatform& platform) {
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["platform_calls_per_tick"] = benchmark::Counter(
        static_cast<double>(platform.calls.Total()), benchmark::Counter::kAvgIterations);
}

// One tick as the window framework delivers it.
void TimerTick(benchmark::State& state, const TickCase* tickCase) {
    Rig rig(*tickCase);
    const TimerId timer = tickCase->timer;
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) rig.form.OnTimer(timer);
    ReportPerTick(state, AllocationCount() - allocationsBefore, rig.platform);
}

// The switch to the game's mode, last on a list of state.range(0) modes.
void SwitchTo800x600(benchmark::State& state) {
    const TickCase tickCase = SwitchCase(static_cast<int>(state.range(0)));
    Rig rig(tickCase);
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) rig.module1.SetDisplayResolution(rig.platform, 800, 600);
    ReportPerTick(state, AllocationCount() - allocationsBefore, rig.platform);
    state.SetComplexityN(state.range(0));
}

}  // namespace
}  // namespace palvex::bench

int main(int argc, char** argv) {
    using namespace palvex::bench;
    // A counter that missed allocations would report zero for every tick.
    const std::uint64_t before = AllocationCount();
    void* volatile probe = ::operator new(1);
    ::operator delete(probe);
    if (AllocationCount() == before) {
        std::fputs("the allocation counter does not count\n", stderr);
        return 1;
    }

    for (const TickCase& tickCase : TimerCases()) {
        benchmark::RegisterBenchmark(tickCase.name.c_str(), TimerTick, &tickCase);
    }
    auto* switcher = benchmark::RegisterBenchmark("SetDisplayResolution", SwitchTo800x600);
    for (int count : kSwitchModeCounts) switcher->Arg(count);
    switcher->Complexity(benchmark::oN);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
