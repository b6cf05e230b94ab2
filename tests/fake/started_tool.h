// The real Form1 on the fake platform, for the tests of its handlers, and a
// filter of the fake's call log.
//
// Set the surroundings on `platform` first (windows, display modes, screen,
// window bounds), then Load() to check start-up itself, or Start() to check a
// handler from a clean log with the timers of other handlers stopped.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/tool_window.h"
#include "tests/fake/fake_platform.h"

namespace palvex::fake {

struct StartedTool {
    FakePlatform platform;
    Form1 form{platform};

    StartedTool() { platform.Attach(form); }

    // Delivers the load event; the log keeps its calls.
    void Load() { platform.Load(); }

    // Loads, stops the given timers (without a logged call, as if they had never
    // run) and clears the log.
    void Start(std::initializer_list<TimerId> stopped = {}) {
        Load();
        for (TimerId timer : stopped) platform.timers.at(timer).enabled = false;
        platform.log.clear();
    }

    ToolState& State() { return form.State(); }
};

// The logged calls to any of `ops`, in the order they were made.
inline std::vector<std::string> CallsTo(const FakePlatform& platform,
                                        std::initializer_list<Op> ops) {
    std::vector<std::string> prefixes;
    for (Op op : ops) prefixes.push_back(std::string(NameOf(op)) + "(");
    std::vector<std::string> calls;
    for (const std::string& call : platform.log) {
        for (const std::string& prefix : prefixes) {
            if (call.rfind(prefix, 0) == 0) {
                calls.push_back(call);
                break;
            }
        }
    }
    return calls;
}

}  // namespace palvex::fake
