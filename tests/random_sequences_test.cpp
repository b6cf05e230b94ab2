// Seeded random sequences of what an evening of play throws at the tool (F9
// held, tapped and pressed during the lock-out; game windows coming, going and
// being replaced; the game brought back by other means; C1 changed; the window
// resized, moved, restored, closed and answered No; the scaling changed, also
// inside the tool's own display switches; operations failing) run on
// the real Form1 over the fake platform and on the reference model side by
// side. The close question (and the report of a failure) may stay open for a
// while, and much of the above happens under it, with further close requests
// and logoff queries. After every event the calls the tool made and the state
// it left must be the model's, and a few rules must hold whatever the model
// says.
//
// A failure names its seed and the shortest prefix of the sequence that shows
// it. Replay one seed with PALVEX_MODEL_SEED=N; run more with
// PALVEX_MODEL_SEQUENCES=N (and PALVEX_MODEL_FIRST_SEED=N to start elsewhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/tool_window.h"
#include "display/display_mode_switcher.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/tool_calls.h"
#include "tests/model/tool_model.h"

namespace palvex {
namespace {

using fake::FakePlatform;
using fake::Op;
namespace Logged = fake::Logged;

// ---- Sequences --------------------------------------------------------------

enum class Kind {
    F9Down,
    F9Up,
    AddGame,
    AddLookAlike,  // a window whose title only contains the game's
    RemoveWindow,
    ActivateWindow,  // the player switches to it: the game shown by other means
    SetC1,
    ResizeFromOutside,
    MoveFromOutside,
    RestoreForm,
    ClickCommand3,
    ClickLabel3,
    Close,         // an answer and an open time queued for the next box, then a request
    CloseAgain,    // a request with nothing queued, as from the taskbar
    LogoffQuery,   // the same event, from logging off
    Fail,          // and, with openMs > 0, an open time queued for the next box
    ChangeDpi,     // the player changes the scaling (pick: the DPI)
    DpiAtModes,    // from now on each display size has a DPI of its own (pick: which table)
    HangWindow,    // its thread stops taking messages, past Windows' 5 s
    WakeWindow,    // and takes them again, with the show commands queued meanwhile
    ToolElevated,  // at 0 ms: the tool itself runs as administrator
    Answer,        // an answer and an open time queued for the next box; whether the
                   // elevation prompt is declined from now on, or the start fails (pick)
};

constexpr int kDpis[] = {96, 120, 144, 168, 192};
// What Windows makes of the monitor's scaling at each display size: on a
// laptop at 125 % or 150 %, 800 x 600 allows only 100 %.
const std::vector<FakePlatform::DpiAtSize> kDpiAtModes[] = {
    {},
    {{1024, 768, 144}, {800, 600, 96}},
    {{1024, 768, 120}, {800, 600, 96}},
};

struct Action {
    std::int64_t at = 0;  // virtual ms
    Kind kind = Kind::F9Down;
    int pick = 0;    // which window, C1's value, which title
    int rights = 0;  // a game window's process: see ElevatedGame, UnreadableGame
    Bound bound = Bound::Width;
    float twips = 0;
    Op op = Op::FindWindowA;
    Answer answer = Answer::No;
    std::int64_t openMs = 0;
};

// A game window's process: most are within reach; some run as administrator,
// and of those and of the rest some cannot be opened by the tool at all.
bool ElevatedGame(int rights) {
    return rights % 10 < 3;
}
bool UnreadableGame(int rights) {
    return rights % 10 == 2 || rights % 10 == 3;
}

// Every operation the tool calls after start-up, guarded or not.
constexpr Op kFailable[] = {
    Op::FindWindowA,
    Op::CloseWindow,
    Op::ShowWindow,
    Op::IsHungAppWindow,
    Op::ShowWindowAsync,
    Op::mouse_event,
    Op::GetAsyncKeyState,
    Op::EnumDisplaySettingsA,
    Op::ChangeDisplaySettingsA,
    Op::TimerEnabled,
    Op::SetTimerEnabled,
    Op::SetFormWindowState,
    Op::FocusForm,
    Op::FormBound,
    Op::SetFormBound,
    Op::CheckBoxValue,
    Op::ScreenWidth,
    Op::ScreenHeight,
    Op::ShowMessageBox,
    Op::StartWindowsProgram,
    Op::GetLastError,
    Op::FormWindowState,
    Op::FlashForm,
    Op::RightsOfWindowProcess,
    Op::RestartElevated,
};
constexpr const char* kLookAlikes[] = {"CrossFire - Folder", "CrossFire launcher"};

// The tool's window as the fake opens it, and the display at start.
constexpr float kFormWidth = 6015, kFormHeight = 3975;
constexpr std::int32_t kDesktopWidth = 1024, kDesktopHeight = 768;

std::vector<Action> Generate(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto chance = [&](int percent) { return between(0, 99) < percent; };

    std::vector<Action> actions;
    // One action at `at` (two for a press and a replaced game). A question that
    // stays open gets a few more inside it; those ask to close only as a
    // further request.
    std::function<void(std::int64_t, bool)> add = [&](std::int64_t at, bool mayAsk) {
        Action a;
        a.at = at;
        a.pick = between(0, 1000);
        const int roll = between(0, 999);
        if (chance(5)) {
            a.kind = chance(70) ? Kind::ChangeDpi : Kind::DpiAtModes;
            actions.push_back(a);
            return;
        }
        if (chance(6)) {
            // A game that freezes, for a few ticks or for many presses.
            a.kind = Kind::HangWindow;
            actions.push_back(a);
            a.kind = Kind::WakeWindow;
            a.at += chance(50) ? between(1, 1000) : between(1000, 30000);
            actions.push_back(a);
            return;
        }
        if (roll < 300) {
            // A tap that may fall between two ticks, a press, or a long hold.
            a.kind = Kind::F9Down;
            actions.push_back(a);
            a.kind = Kind::F9Up;
            a.at += chance(30)   ? between(1, 99)
                    : chance(60) ? between(100, 400)
                                 : between(400, 2500);
        } else if (roll < 400) {
            a.kind = Kind::AddGame;
        } else if (roll < 430) {
            a.kind = Kind::AddLookAlike;
        } else if (roll < 500) {
            a.kind = Kind::RemoveWindow;
        } else if (roll < 540) {
            // The game replaced at once: gone and back between two ticks.
            a.kind = Kind::RemoveWindow;
            actions.push_back(a);
            a.kind = Kind::AddGame;
        } else if (roll < 600) {
            a.kind = Kind::ActivateWindow;
        } else if (roll < 650) {
            a.kind = Kind::SetC1;
            a.pick = between(0, 2);
        } else if (roll < 710) {
            a.kind = Kind::ResizeFromOutside;
            a.bound = chance(50) ? Bound::Width : Bound::Height;
            a.twips = (a.bound == Bound::Width ? kFormWidth : kFormHeight) + between(-900, 900) +
                      (chance(30) ? 0.5f : 0.0f);
        } else if (roll < 750) {
            a.kind = Kind::MoveFromOutside;
            a.bound = chance(50) ? Bound::Left : Bound::Top;
            a.twips = static_cast<float>(between(-3000, 14000));
        } else if (roll < 820) {
            a.kind = Kind::RestoreForm;
        } else if (roll < 860) {
            a.kind = Kind::ClickCommand3;
        } else if (roll < 880) {
            a.kind = Kind::ClickLabel3;
        } else if (roll < 935 && mayAsk) {
            // Mostly No; answered at once, within a few ticks, or after seconds.
            a.kind = Kind::Close;
            a.answer = roll < 929 ? Answer::No : Answer::Yes;
            a.openMs = chance(40) ? 0 : chance(65) ? between(1, 1500) : between(1500, 8000);
            actions.push_back(a);
            for (int n = a.openMs > 0 ? between(0, 5) : 0; n > 0; --n) {
                add(at + between(0, static_cast<int>(a.openMs) - 1), false);
            }
            return;
        } else if (roll < 950) {
            a.kind = chance(50) ? Kind::CloseAgain : Kind::LogoffQuery;
        } else {
            a.kind = Kind::Fail;
            a.op = kFailable[between(0, std::size(kFailable) - 1)];
            if (chance(30)) a.openMs = between(1, 3000);
        }
        actions.push_back(a);
    };

    std::int64_t now = 0;
    const int count = between(10, 60);
    for (int i = 0; i < count; ++i) {
        // Mostly within a few ticks; now and then seconds; rarely past a centring.
        now += chance(3)    ? between(20000, 61000)
               : chance(25) ? between(250, 3000)
                            : between(0, 250);
        add(now, true);
    }
    // What comes with higher rights draws from a stream of its own, so that the
    // rest of each sequence is what it was before there were such games.
    std::mt19937 rights(seed ^ 0x5eed0030u);
    const auto rightsBetween = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rights);
    };
    for (Action& a : actions) a.rights = rightsBetween(0, 99);
    const std::int64_t last = actions.empty() ? 0 : actions.back().at;
    for (int n = rightsBetween(0, 4); n > 0; --n) {
        // The player's next answer, to the restart question mostly.
        Action a;
        a.kind = Kind::Answer;
        a.at = rightsBetween(0, static_cast<int>(last));
        a.answer = rightsBetween(0, 99) < 60 ? Answer::Yes : Answer::No;
        a.openMs = rightsBetween(0, 1) ? 0 : rightsBetween(1, 3000);
        a.pick = rightsBetween(0, 1000);
        actions.push_back(a);
    }
    if (rightsBetween(0, 99) < 5) actions.push_back({.at = 0, .kind = Kind::ToolElevated});
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.at < b.at; });
    return actions;
}

std::string Describe(const Action& a) {
    std::ostringstream out;
    out << a.at << " ms: ";
    switch (a.kind) {
        case Kind::F9Down:
            out << "F9 down";
            break;
        case Kind::F9Up:
            out << "F9 up";
            break;
        case Kind::AddGame:
            out << "a \"CrossFire\" window opens";
            if (ElevatedGame(a.rights)) out << ", its process elevated";
            if (UnreadableGame(a.rights)) out << ", its process closed to the tool";
            break;
        case Kind::ToolElevated:
            out << "the tool runs as administrator";
            break;
        case Kind::Answer:
            out << (a.answer == Answer::Yes ? "Yes" : "No") << " and " << a.openMs
                << " ms open queued for the next box; the elevation prompt "
                << (a.pick % 3 == 0   ? "accepted"
                    : a.pick % 3 == 1 ? "declined"
                                      : "accepted, and the next start fails");
            break;
        case Kind::AddLookAlike:
            out << "a \"" << kLookAlikes[a.pick % 2] << "\" window opens";
            break;
        case Kind::RemoveWindow:
            out << "window #" << a.pick << " (of those open) closes";
            break;
        case Kind::ActivateWindow:
            out << "the player switches to window #" << a.pick << " (of those open)";
            break;
        case Kind::SetC1:
            out << "C1 set to " << a.pick;
            break;
        case Kind::ResizeFromOutside:
            out << "the tool window's " << fake::NameOf(a.bound) << " dragged to " << a.twips;
            break;
        case Kind::MoveFromOutside:
            out << "the tool window's " << fake::NameOf(a.bound) << " moved to " << a.twips;
            break;
        case Kind::RestoreForm:
            out << "the tool window restored";
            break;
        case Kind::ClickCommand3:
            out << "Command3 clicked";
            break;
        case Kind::ClickLabel3:
            out << "Label3 clicked";
            break;
        case Kind::Close:
            out << "close requested, with " << (a.answer == Answer::Yes ? "Yes" : "No") << " and "
                << a.openMs << " ms open queued for the next box";
            break;
        case Kind::CloseAgain:
            out << "close requested from the taskbar, nothing queued";
            break;
        case Kind::LogoffQuery:
            out << "logoff query, nothing queued";
            break;
        case Kind::Fail:
            out << "the next " << fake::NameOf(a.op) << " fails";
            if (a.openMs > 0) out << "; " << a.openMs << " ms open queued for the next box";
            break;
        case Kind::ChangeDpi:
            out << "the scaling changes to " << kDpis[a.pick % std::size(kDpis)] << " dpi";
            break;
        case Kind::HangWindow:
            out << "window #" << a.pick << " (of those open) stops taking messages";
            break;
        case Kind::WakeWindow:
            out << "window #" << a.pick << " (of those open) takes messages again";
            break;
        case Kind::DpiAtModes:
            out << "from now on the display's DPI by its size:";
            for (const auto& at : kDpiAtModes[a.pick % std::size(kDpiAtModes)]) {
                out << " " << at.width << " x " << at.height << " at " << at.dpi << ";";
            }
            break;
    }
    return out.str();
}

// ---- Running the tool and the model side by side ------------------------------

std::string Joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls) text += "\n      " + call;
    return calls.empty() ? "\n      (none)" : text;
}

// The program-wide handler's box, titled with the program's name, an Ok box
// with the error icon, whatever its prompt says, failed or not: the lines of
// that box with an empty prompt and with another differ first where the
// prompt stands.
bool IsErrorBox(std::string_view call, bool failed) {
    const auto box = [](std::string_view prompt) {
        return Logged::ShowMessageBox(prompt, "PalvexCF", MessageBoxButtons::Ok,
                                      MessageBoxIcon::Error);
    };
    const std::string empty = box("");
    const std::string other = box("?");
    const auto prompt = std::mismatch(empty.begin(), empty.end(), other.begin()).first;
    const std::string head(empty.begin(), prompt);
    std::string tail(prompt, empty.end());
    if (failed) tail = Logged::Failed(tail);
    return call.size() > head.size() + tail.size() && call.substr(0, head.size()) == head &&
           call.substr(call.size() - tail.size()) == tail;
}

bool Matches(const std::string& expected, const std::string& actual) {
    if (expected.rfind(model::kAnyErrorBox, 0) != 0) return expected == actual;
    const bool failed = Logged::IsFailed(expected);
    return Logged::IsFailed(actual) == failed && IsErrorBox(actual, failed);
}

// Sits between the fake and the tool: each event the fake delivers goes to
// the model for its prediction, then to the tool, and the two are compared.
// Events raised inside another one's call (the resizes a change causes) are
// part of that one's prediction. An event that a message box's loop delivers
// is one of its own: the calls of the event that opened the box are compared
// up to the box first, and the rest once the box is answered.
class SideBySide final : public FormEvents {
public:
    SideBySide(FakePlatform& fake, FormEvents& tool, const ToolState& state,
               model::ToolModel& model)
        : fake_(fake), tool_(tool), state_(state), model_(model) {}

    void OnLoad() override { tool_.OnLoad(); }
    void OnResize() override {
        Event(
            "resize", [&] { return model_.Resize(); }, [&] { tool_.OnResize(); });
    }
    void OnCloseRequest(bool& cancel) override {
        bool expectedCancel = false;
        const bool own = Event(
            "close request", [&] { return model_.CloseRequest(expectedCancel); },
            [&] { tool_.OnCloseRequest(cancel); });
        if (own && !model_.ended() && cancel != expectedCancel) {
            Disagree("at " + std::to_string(fake_.Now()) + " ms, close request: the close was " +
                     std::string(cancel ? "" : "not ") + "cancelled");
        }
    }
    void OnClick(ControlId control) override {
        Event(
            fake::NameOf(control), [&] { return model_.Click(control); },
            [&] { tool_.OnClick(control); });
    }
    void OnTimer(TimerId timer) override {
        Event(
            fake::NameOf(timer), [&] { return model_.Timer(timer, fake_.Now()); },
            [&] { tool_.OnTimer(timer); });
    }
    void OnDpiChanged(NormalSize normal) override {
        Event(
            "dpi change", [&] { return model_.DpiChanged(); }, [&] { tool_.OnDpiChanged(normal); });
    }

    // The tool's state and the world it left against the model's, and the rules
    // that hold whatever the model says.
    void CheckAgreement(const std::string& when) {
        if (!disagreement.empty()) return;
        std::ostringstream out;
        const auto differ = [&](const char* what, auto actual, auto expected) {
            if (actual == expected) return;
            out << "\n    " << what << ": tool " << actual << ", model " << expected;
        };
        differ("gameInFront", state_.gameInFront, model_.gameInFront);
        differ("gameWindow", state_.gameWindow, model_.gameWindow);
        differ("desktopWidthPx", state_.desktopWidthPx, model_.desktopWidthPx);
        differ("desktopHeightPx", state_.desktopHeightPx, model_.desktopHeightPx);
        differ("savedFormWidth", state_.savedFormWidth, model_.savedFormWidth);
        differ("savedFormHeight", state_.savedFormHeight, model_.savedFormHeight);
        for (const auto& [id, timer] : fake_.timers) {
            differ(fake::NameOf(id), timer.enabled, model_.TimerEnabled(id));
        }
        differ("window state", fake::NameOf(fake_.formState), fake::NameOf(model_.formState()));
        for (Bound b : {Bound::Left, Bound::Top, Bound::Width, Bound::Height}) {
            differ(fake::NameOf(b), fake_.formBounds[b], model_.form()[b]);
        }
        differ("twips per pixel", fake_.twipsPerPixelX, model_.twipsPerPixel());
        differ("display width", fake_.displayWidth, model_.displayWidth());
        differ("display height", fake_.displayHeight, model_.displayHeight());
        for (const auto& [handle, game] : model_.windows()) {
            const fake::GameWindow& real = fake_.Window(handle);
            differ("game window state", fake::NameOf(real.state), fake::NameOf(game.state));
            differ("clicks the game received", real.clicksReceived, game.clicks);
            differ("game window hung", real.hung, game.hung);
            differ("show commands queued for it", real.queuedShowCommands.size(),
                   game.queued.size());
        }
        differ("calls waiting on a hung window", fake_.callsWaitingOnHungWindows,
               model_.callsWaitingOnHungWindows());
        differ("clicks", fake_.mouseClicks, model_.mouseClicks());
        differ("programs started", fake_.programsStarted.size(),
               static_cast<std::size_t>(model_.programsStarted()));
        differ("ended", fake_.ended, model_.ended());
        differ("flashes", fake_.flashes, model_.flashes());
        differ("restarts", fake_.restarts, model_.restarts());
        if (fake_.restarts > 0 && !fake_.ended) out << "\n    two copies run after a restart";
        if (!model_.complaint.empty()) out << "\n    model: " << model_.complaint;

        // Whatever the model says.
        if (!fake_.ended && !fake_.timers.at(TimerId::Timer4).enabled &&
            !fake_.timers.at(TimerId::Timer5).enabled) {
            out << "\n    Timer4 and Timer5 are both stopped";
        }
        if (state_.gameInFront != kTrue && state_.gameInFront != kFalse) {
            out << "\n    gameInFront is " << state_.gameInFront;
        }
        for (; displayChangesSeen_ < fake_.displayChanges.size(); ++displayChangesSeen_) {
            const DEVMODEA& m = fake_.displayChanges[displayChangesSeen_];
            const bool desktop = m.dmPelsWidth == kDesktopWidth && m.dmPelsHeight == kDesktopHeight;
            const bool game = m.dmPelsWidth == 800 && m.dmPelsHeight == 600;
            if (!desktop && !game) {
                out << "\n    the display was asked for " << m.dmPelsWidth << " x "
                    << m.dmPelsHeight;
            }
        }
        if (fake_.ended && !logAtEnd_) logAtEnd_ = fake_.log.size();
        if (logAtEnd_ && fake_.log.size() != *logAtEnd_) {
            out << "\n    calls after the end:"
                << Joined({fake_.log.begin() + *logAtEnd_, fake_.log.end()});
        }
        if (!out.str().empty()) Disagree(when + ":" + out.str());
    }

    std::string disagreement;  // the first one

private:
    // An event being handled, and its calls not yet compared.
    struct Frame {
        std::string name;
        std::size_t mark = 0;  // where those calls begin in the fake's log
        std::vector<std::string> expected;
        int boxesAtStart = 0;  // the fake's open boxes when it began
    };

    // True when the event was compared on its own.
    template <class Predict, class Deliver>
    bool Event(const std::string& name, Predict predict, Deliver deliver) {
        if (!frames_.empty() && fake_.OpenMessageBoxes() <= frames_.back().boxesAtStart) {
            deliver();
            return false;
        }
        if (!frames_.empty()) Settle(frames_.back());  // up to its box
        const std::size_t boxes = model_.OpenBoxes();
        frames_.push_back({name, fake_.log.size(), predict(), fake_.OpenMessageBoxes()});
        const bool opensBox = model_.OpenBoxes() > boxes;
        const auto finish = [&] {
            if (opensBox) {
                const std::vector<std::string> after = model_.BoxAnswered();
                frames_.back().expected.insert(frames_.back().expected.end(), after.begin(),
                                               after.end());
            }
            Settle(frames_.back());
            frames_.pop_back();
            if (!frames_.empty()) frames_.back().mark = fake_.log.size();
            CheckAgreement("at " + std::to_string(fake_.Now()) + " ms, " + name);
        };
        try {
            deliver();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return true;
    }

    // Compares the frame's calls since its mark with those it still expects.
    void Settle(Frame& frame) {
        const std::vector<std::string> actual(
            fake_.log.begin() + static_cast<std::ptrdiff_t>(frame.mark), fake_.log.end());
        const bool same =
            actual.size() == frame.expected.size() &&
            std::equal(frame.expected.begin(), frame.expected.end(), actual.begin(), Matches);
        if (!same) {
            Disagree("at " + std::to_string(fake_.Now()) + " ms, " + frame.name +
                     ": the tool called" + Joined(actual) + "\n    the model expected" +
                     Joined(frame.expected));
        }
        frame.expected.clear();
        frame.mark = fake_.log.size();
    }

    void Disagree(const std::string& what) {
        if (disagreement.empty()) disagreement = what;
    }

    FakePlatform& fake_;
    FormEvents& tool_;
    const ToolState& state_;
    model::ToolModel& model_;
    std::vector<Frame> frames_;  // innermost last
    std::size_t displayChangesSeen_ = 0;
    std::optional<std::size_t> logAtEnd_;
};

struct Disagreement {
    std::size_t actionsApplied = 0;
    std::string what;
};

// How often the sequences met each case of a game with higher rights, read
// from the fake's log at the end of each run.
struct RightsCases {
    int toolElevated = 0;    // an elevated tool read a game's rights
    int unreadable = 0;      // a game's rights could not be read and it refused a press
    int askedAtStartUp = 0;  // the question at the watcher's first look
    int askedOnRestore = 0;  // the question when the window came back
    int refusedAtPress = 0;  // CloseWindow refused: the press stopped, a flash
    int flashedAtPress = 0;  // F9 beside a game known to be out of reach
    int restarted = 0;       // Yes, and the new copy started
    int declined = 0;        // Yes, and the elevation prompt declined
    int restartFailed = 0;   // Yes, and the start failed
};

// closedToTheTool: the elevated games whose rights cannot be read.
void Tally(const FakePlatform& fake, const std::vector<WindowHandle>& closedToTheTool,
           RightsCases& seen) {
    const std::vector<std::string>& log = fake.log;
    const std::string question = fake::calls::RestartQuestion();
    for (std::size_t i = 2; i < log.size(); ++i) {
        if (log[i] != Logged::FlashForm() || log[i - 1] != Logged::GetLastError()) continue;
        for (WindowHandle game : closedToTheTool) {
            if (log[i - 2] == Logged::CloseWindow(game)) ++seen.unreadable;
        }
    }
    for (std::size_t i = 1; i < log.size(); ++i) {
        const std::string& before = log[i - 1];
        const std::string& line = log[i];
        if (line == question && Logged::IsCallTo(before, Op::RightsOfWindowProcess)) {
            ++seen.askedAtStartUp;
        }
        // Asked at a poll: the window came back.
        if (line == question && !Logged::IsCallTo(before, Op::RightsOfWindowProcess)) {
            ++seen.askedOnRestore;
        }
        if (line == Logged::FlashForm() && before == Logged::GetLastError()) ++seen.refusedAtPress;
        if (line == Logged::FlashForm() && before == Logged::GetAsyncKeyState(kVirtualKeyF9)) {
            ++seen.flashedAtPress;
        }
        if (line == Logged::Failed(Logged::RestartElevated())) ++seen.restartFailed;
        if (line == Logged::RestartElevated()) ++(fake.restarts ? seen.restarted : seen.declined);
        if (fake.toolElevated && Logged::IsCallTo(line, Op::RightsOfWindowProcess)) {
            ++seen.toolElevated;
        }
    }
}

// Lets a test put a fault between the fake and the real tool, to show that the
// comparison catches it.
using Sabotage = FormEvents* (*)(FormEvents& tool);

// Runs the first count actions, then on to the time of the next one (or a
// second more), and returns the first disagreement.
std::optional<Disagreement> Run(const std::vector<Action>& actions, std::size_t count,
                                Sabotage sabotage = nullptr, RightsCases* seen = nullptr) {
    FakePlatform fake;
    fake.displayModes = {fake::DisplayModeOf(800, 600), fake::DisplayModeOf(1024, 768),
                         fake::DisplayModeOf(1280, 1024)};
    fake.formBounds = {3000, 2000, kFormWidth, kFormHeight};
    fake.displayWidth = kDesktopWidth;
    fake.displayHeight = kDesktopHeight;
    fake.screenWidth = kDesktopWidth * fake.twipsPerPixelX;
    fake.screenHeight = kDesktopHeight * fake.twipsPerPixelY;

    Form1 form(fake);
    FormEvents* tool = sabotage ? sabotage(form) : &form;
    model::ToolModel model(
        {{fake.formBounds.left, fake.formBounds.top, fake.formBounds.width, fake.formBounds.height},
         kDesktopWidth,
         kDesktopHeight,
         fake.twipsPerPixelX,
         fake.twipsPerPixelY,
         static_cast<int>(fake.displayModes.size()),
         fake.framePx,
         fake.iconicPx});
    SideBySide checked(fake, *tool, form.State(), model);
    fake.Attach(checked);
    fake.Load();
    checked.CheckAgreement("after start-up");
    if (!checked.disagreement.empty()) return Disagreement{0, checked.disagreement};

    // Each action is scheduled on the fake's clock, so that those that fall
    // while a box is open happen inside its loop.
    std::vector<WindowHandle> open;
    std::vector<WindowHandle> closedToTheTool;
    const auto pickOpen = [&](int pick) -> std::optional<std::size_t> {
        if (open.empty()) return std::nullopt;
        return static_cast<std::size_t>(pick) % open.size();
    };
    std::size_t applied = 0;
    const auto apply = [&](const Action& a) {
        switch (a.kind) {
            case Kind::F9Down:
            case Kind::F9Up:
                fake.SetKeyDown(kVirtualKeyF9, a.kind == Kind::F9Down);
                model.SetF9Down(a.kind == Kind::F9Down);
                break;
            case Kind::AddGame:
            case Kind::AddLookAlike: {
                const bool game = a.kind == Kind::AddGame;
                const std::string title = game ? "CrossFire" : kLookAlikes[a.pick % 2];
                open.push_back(fake.AddWindow(title));
                fake.Window(open.back()).elevated = game && ElevatedGame(a.rights);
                fake.Window(open.back()).tokenUnreadable = game && UnreadableGame(a.rights);
                model.AddWindow(open.back(), title, game && ElevatedGame(a.rights),
                                game && UnreadableGame(a.rights));
                if (game && ElevatedGame(a.rights) && UnreadableGame(a.rights)) {
                    closedToTheTool.push_back(open.back());
                }
                break;
            }
            case Kind::ToolElevated:
                fake.toolElevated = true;
                model.SetToolElevated();
                break;
            case Kind::Answer:
                fake.messageBoxAnswers.push_back(a.answer);
                fake.messageBoxOpenMs.push_back(a.openMs);
                model.QueueAnswer(a.answer);
                fake.declineElevation = a.pick % 3 == 1;
                model.SetDeclineElevation(a.pick % 3 == 1);
                if (a.pick % 3 == 2) {
                    fake.FailNext(Op::RestartElevated);
                    model.FailNext(Op::RestartElevated);
                }
                break;
            case Kind::RemoveWindow:
                if (auto n = pickOpen(a.pick)) {
                    fake.RemoveWindow(open[*n]);
                    model.RemoveWindow(open[*n]);
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(*n));
                }
                break;
            case Kind::ActivateWindow:
                if (auto n = pickOpen(a.pick)) {
                    fake.ActivateWindow(open[*n]);
                    model.ActivateWindow(open[*n]);
                }
                break;
            case Kind::SetC1:
                fake.checkBoxValues[ControlId::C1] = static_cast<CheckState>(a.pick);
                model.SetC1(static_cast<CheckState>(a.pick));
                break;
            case Kind::ResizeFromOutside:
                model.ResizeFormFromOutside(a.bound, a.twips);
                fake.ResizeFormFromOutside(a.bound, a.twips);
                break;
            case Kind::MoveFromOutside:
                model.MoveForm(a.bound, a.twips);
                fake.formBounds[a.bound] = a.twips;
                break;
            case Kind::RestoreForm:
                model.RestoreFormFromOutside();
                fake.RestoreFormFromOutside();
                break;
            case Kind::ClickCommand3:
                fake.Click(ControlId::Command3);
                break;
            case Kind::ClickLabel3:
                fake.Click(ControlId::Label3);
                break;
            case Kind::Close:
                fake.messageBoxAnswers.push_back(a.answer);
                fake.messageBoxOpenMs.push_back(a.openMs);
                model.QueueAnswer(a.answer);
                fake.RequestClose();
                break;
            case Kind::CloseAgain:
            case Kind::LogoffQuery:
                fake.RequestClose();
                break;
            case Kind::Fail:
                fake.FailNext(a.op);
                model.FailNext(a.op);
                if (a.openMs > 0) fake.messageBoxOpenMs.push_back(a.openMs);
                break;
            case Kind::ChangeDpi: {
                const int dpi = kDpis[a.pick % std::size(kDpis)];
                model.ChangeDpi(dpi);
                fake.ChangeDpi(dpi);
                break;
            }
            case Kind::HangWindow:
            case Kind::WakeWindow:
                if (auto n = pickOpen(a.pick)) {
                    if (a.kind == Kind::HangWindow) {
                        fake.HangWindow(open[*n]);
                        model.HangWindow(open[*n]);
                    } else {
                        fake.WakeWindow(open[*n]);
                        model.WakeWindow(open[*n]);
                    }
                }
                break;
            case Kind::DpiAtModes:
                fake.dpiAtDisplaySize = kDpiAtModes[a.pick % std::size(kDpiAtModes)];
                model.SetDpiAtDisplaySize(fake.dpiAtDisplaySize);
                break;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        fake.At(actions[i].at, [&, i] {
            if (!checked.disagreement.empty()) return;
            ++applied;
            apply(actions[i]);
            checked.CheckAgreement("after " + Describe(actions[i]));
        });
    }
    // On to just before the next action, or a second past the last.
    const std::int64_t until =
        count < actions.size() ? actions[count].at - 1 : (count ? actions[count - 1].at : 0) + 1000;
    fake.Advance(std::max<std::int64_t>(0, until - fake.Now()));
    checked.CheckAgreement("at the end");
    if (seen) Tally(fake, closedToTheTool, *seen);
    if (!checked.disagreement.empty()) return Disagreement{applied, checked.disagreement};
    return std::nullopt;
}

// The seed, the shortest prefix that still disagrees, and how.
std::string Report(std::uint32_t seed, const std::vector<Action>& actions, Sabotage sabotage) {
    std::size_t shortest = actions.size();
    std::optional<Disagreement> found;
    for (std::size_t n = 0; n <= actions.size() && !found; ++n) {
        found = Run(actions, n, sabotage);
        shortest = n;
    }
    std::ostringstream out;
    out << "seed " << seed << " (replay: PALVEX_MODEL_SEED=" << seed << "); the first " << shortest
        << " of " << actions.size() << " actions show it:";
    for (std::size_t i = 0; i < shortest; ++i) out << "\n  " << Describe(actions[i]);
    out << "\n  " << (found ? found->what : std::string("(no longer disagrees)"));
    return out.str();
}

std::uint32_t FromEnvironment(const char* name, std::uint32_t otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : otherwise;
}

// Runs the seeds the environment asks for (by default 1 to 2000); returns the
// report of the first disagreement, empty when there is none.
std::string FirstDisagreement(Sabotage sabotage = nullptr) {
    const bool replay = std::getenv("PALVEX_MODEL_SEED") != nullptr;
    const std::uint32_t first = replay ? FromEnvironment("PALVEX_MODEL_SEED", 1)
                                       : FromEnvironment("PALVEX_MODEL_FIRST_SEED", 1);
    const std::uint32_t sequences = replay ? 1 : FromEnvironment("PALVEX_MODEL_SEQUENCES", 2000);
    for (std::uint32_t seed = first; seed < first + sequences; ++seed) {
        const std::vector<Action> actions = Generate(seed);
        if (Run(actions, actions.size(), sabotage)) return Report(seed, actions, sabotage);
    }
    return {};
}

// The sequences reach every case of a game with higher rights, each many times.
TEST(RandomSequences, MeetEveryCaseOfAGameWithHigherRights) {
    RightsCases seen;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        const std::vector<Action> actions = Generate(seed);
        ASSERT_FALSE(palvex::Run(actions, actions.size(), nullptr, &seen)) << "seed " << seed;
    }
    const std::pair<const char*, int> cases[] = {
        {"an elevated tool", seen.toolElevated},
        {"unreadable rights, then a refused press", seen.unreadable},
        {"the question at start-up", seen.askedAtStartUp},
        {"the question when the window comes back", seen.askedOnRestore},
        {"a press refused", seen.refusedAtPress},
        {"a press beside a game out of reach", seen.flashedAtPress},
        {"Yes, and the restart", seen.restarted},
        {"Yes, and the prompt declined", seen.declined},
        {"Yes, and the start failed", seen.restartFailed},
    };
    for (const auto& [what, times] : cases) EXPECT_GE(times, 5) << what;
}

TEST(RandomSequences, ToolDoesWhatTheModelSaysAfterEveryEvent) {
    const std::string disagreement = FirstDisagreement();
    EXPECT_TRUE(disagreement.empty()) << disagreement;
}

// The comparison has teeth: a tool that loses one kind of event, or acts on
// one twice, is caught and reported with its seed and a short prefix. Each
// faulty tool passes every event on to the real one but the one it spoils.
class PassesEventsOn : public FormEvents {
public:
    explicit PassesEventsOn(FormEvents& tool) : tool_(tool) {}
    void OnLoad() override { tool_.OnLoad(); }
    void OnResize() override { tool_.OnResize(); }
    void OnCloseRequest(bool& cancel) override { tool_.OnCloseRequest(cancel); }
    void OnClick(ControlId control) override { tool_.OnClick(control); }
    void OnTimer(TimerId timer) override { tool_.OnTimer(timer); }
    void OnDpiChanged(NormalSize normal) override { tool_.OnDpiChanged(normal); }

protected:
    ~PassesEventsOn() = default;
    FormEvents& tool_;
};

class LosesTheDelayedClick final : public PassesEventsOn {
public:
    using PassesEventsOn::PassesEventsOn;
    void OnTimer(TimerId timer) override {
        if (timer != TimerId::Timer2) tool_.OnTimer(timer);
    }
};

class ResizedTwice final : public PassesEventsOn {
public:
    using PassesEventsOn::PassesEventsOn;
    void OnResize() override {
        tool_.OnResize();
        tool_.OnResize();
    }
};

// As a tool would that kept the size it had before a DPI change.
class KeepsTheOldSizeAcrossADpiChange final : public PassesEventsOn {
public:
    using PassesEventsOn::PassesEventsOn;
    void OnDpiChanged(NormalSize) override {}
};

// As a tool would whose question blocked its own thread instead of running a
// message loop.
class StopsTheTimersUnderTheQuestion final : public PassesEventsOn {
public:
    using PassesEventsOn::PassesEventsOn;
    void OnCloseRequest(bool& cancel) override {
        ++asking_;
        tool_.OnCloseRequest(cancel);
        --asking_;
    }
    void OnTimer(TimerId timer) override {
        if (asking_ == 0) tool_.OnTimer(timer);
    }

private:
    int asking_ = 0;
};

TEST(RandomSequences, FaultyToolIsCaughtWithItsSeedAndAShortPrefix) {
    struct Case {
        const char* name;
        Sabotage sabotage;
        std::string symptom;
    };
    const Case cases[] = {
        {"delayed click lost",
         [](FormEvents& tool) -> FormEvents* {
             static std::optional<LosesTheDelayedClick> faulty;
             return &faulty.emplace(tool);
         },
         "Timer2"},
        {"size lock run twice",
         [](FormEvents& tool) -> FormEvents* {
             static std::optional<ResizedTwice> faulty;
             return &faulty.emplace(tool);
         },
         Joined({Logged::Failed(Logged::SetFormBound(Bound::Height, 3975)),
                 Logged::FormBound(Bound::Width),
                 Logged::Failed(Logged::SetFormBound(Bound::Width, 6015))}) +
             "\n"},
        {"timers stopped under the question",
         [](FormEvents& tool) -> FormEvents* {
             static std::optional<StopsTheTimersUnderTheQuestion> faulty;
             return &faulty.emplace(tool);
         },
         "Timer1: the tool called\n      (none)"},
        {"size kept from before a DPI change",
         [](FormEvents& tool) -> FormEvents* {
             static std::optional<KeepsTheOldSizeAcrossADpiChange> faulty;
             return &faulty.emplace(tool);
         },
         "dpi change:\n    savedFormWidth"},
    };
    for (const Case& c : cases) {
        const std::string report = FirstDisagreement(c.sabotage);
        ASSERT_FALSE(report.empty()) << c.name << ": not caught";
        EXPECT_NE(report.find("PALVEX_MODEL_SEED="), std::string::npos) << report;
        EXPECT_NE(report.find(c.symptom), std::string::npos) << report;
        EXPECT_EQ(report.find("no longer disagrees"), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace palvex
