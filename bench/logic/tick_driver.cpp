// Runs the logic's ticks on the lean platform outside Google Benchmark, for
// callgrind (bench/logic/run counts their instructions) and as a check that each
// tick asks of the platform what it should.
//   palvex_logic_ticks list             the cases, one a line: NAME<TAB>FUNCTION, where
//                                       FUNCTION is what one tick is a call of
//   palvex_logic_ticks check            every case for a few ticks, checking its calls
//   palvex_logic_ticks run NAME TICKS   TICKS ticks (an even number) of one case, then the check
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/logic/tick_cases.h"

namespace {

using palvex::bench::Rig;
using palvex::bench::TickCase;

bool RunAndCheck(const TickCase& tickCase, std::uint64_t ticks) {
    Rig rig(tickCase);
    for (std::uint64_t i = 0; i < ticks; ++i) rig.Tick();
    const std::string wrong = rig.Check(ticks);
    if (!wrong.empty()) {
        std::fprintf(stderr, "%s: %s\n", tickCase.name.c_str(), wrong.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fputs("usage: palvex_logic_ticks list | check | run NAME TICKS\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<TickCase> cases = palvex::bench::AllCases();
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2) {
        for (const TickCase& c : cases) {
            const std::string_view function = palvex::bench::MeasuredFunction(c);
            std::printf("%s\t%.*s\n", c.name.c_str(), static_cast<int>(function.size()),
                        function.data());
        }
        return 0;
    }
    if (command == "check" && argc == 2) {
        bool allRight = true;
        for (const TickCase& c : cases) {
            const bool right = RunAndCheck(c, 4);
            std::printf("%s %s\n", right ? "ok  " : "FAIL", c.name.c_str());
            allRight = allRight && right;
        }
        return allRight ? 0 : 1;
    }
    if (command == "run" && argc == 4) {
        const std::string_view name = argv[2];
        const std::string_view count = argv[3];
        std::uint64_t ticks = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), ticks);
        if (error != std::errc{} || end != count.data() + count.size() || ticks % 2 != 0) {
            std::fprintf(stderr, "TICKS must be an even number, not %s\n", argv[3]);
            return 2;
        }
        for (const TickCase& c : cases) {
            if (c.name == name) return RunAndCheck(c, ticks) ? 0 : 1;
        }
        std::fprintf(stderr, "no case %s (palvex_logic_ticks list)\n", argv[2]);
        return 2;
    }
    return Usage();
}
