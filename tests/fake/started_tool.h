// The real Form1 on the fake platform, for the tests of its handlers, and
// checks of the fake's call log.
//
// Set the surroundings on `platform` first (windows, display modes, screen,
// window bounds), then Load() to check start-up itself, or Start() to check a
// handler from a clean log with the timers of other handlers stopped.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/tool_window.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/tool_calls.h"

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

// F9 held down for one poll of Timer1 and let go, then `afterMs` more of the
// tool's time.
inline void PressF9(FakePlatform& platform, std::int64_t afterMs) {
    platform.SetKeyDown(kVirtualKeyF9, true);
    platform.Advance(100);
    platform.SetKeyDown(kVirtualKeyF9, false);
    platform.Advance(afterMs);
}

// The logged calls to any of `ops`, in the order they were made.
inline std::vector<std::string> CallsTo(const FakePlatform& platform,
                                        std::initializer_list<Op> ops) {
    std::vector<std::string> calls;
    for (const std::string& call : platform.log) {
        if (std::any_of(ops.begin(), ops.end(),
                        [&](Op op) { return Logged::IsCallTo(call, op); })) {
            calls.push_back(call);
        }
    }
    return calls;
}

// Each of `calls` made exactly once, in that order; other calls may come between.
inline ::testing::AssertionResult EachOnceInOrder(const std::vector<std::string>& log,
                                                  const std::vector<std::string>& calls) {
    auto previous = log.begin();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto times = std::count(log.begin(), log.end(), calls[i]);
        if (times != 1) {
            return ::testing::AssertionFailure() << calls[i] << " made " << times << " times";
        }
        const auto at = std::find(log.begin(), log.end(), calls[i]);
        if (i > 0 && at < previous) {
            return ::testing::AssertionFailure() << calls[i] << " before " << calls[i - 1];
        }
        previous = at;
    }
    return ::testing::AssertionSuccess();
}

// A handler that guards nothing, set off with one of its calls failing: with
// OperationFailed, or with `failure` where one is given.
struct FailingHandler {
    const char* name;
    Op failing;
    std::function<void(FakePlatform&)> trigger;
    std::exception_ptr failure = nullptr;

    void Arm(FakePlatform& platform) const {
        if (failure) {
            platform.FailNextWith(failing, failure);
        } else {
            platform.FailNext(failing);
        }
    }
};

// The program ended as an unguarded failure ends it: the log closes with the
// failed call to `failing`, the program-wide handler's report (an Ok box with
// the error icon, in the tool's own words, not the close question) and the end.
inline ::testing::AssertionResult EndedAfterReporting(const FakePlatform& platform, Op failing) {
    const std::vector<std::string>& log = platform.log;
    if (!platform.ended) return ::testing::AssertionFailure() << "the program goes on";
    if (log.size() < 3 || !Logged::IsCallTo(log.end()[-3], failing) ||
        !Logged::IsFailed(log.end()[-3]) || !Logged::IsCallTo(log.end()[-2], Op::ShowMessageBox) ||
        log.end()[-2] == calls::CloseQuestion() || log.back() != Logged::EndProgram()) {
        return ::testing::AssertionFailure()
               << "not a failed " << NameOf(failing) << ", a report and the end:\n"
               << ::testing::PrintToString(log);
    }
    if (platform.messageBoxes.empty()) return ::testing::AssertionFailure() << "no box was shown";
    const MessageBoxShown& report = platform.messageBoxes.back();
    if (report.buttons != MessageBoxButtons::Ok || report.icon != MessageBoxIcon::Error) {
        return ::testing::AssertionFailure()
               << "the report is no error box: \"" << report.prompt << "\", " << report.title;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace palvex::fake
