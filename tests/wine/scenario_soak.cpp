// The soak: for a given time, at random moments, what a player does to the
// tool and around it, and the tool must take it all without ending, hanging,
// multiplying or growing. Run by scripts/soak, which also samples the tool's
// resident memory from Linux.
//
// The environment (Wine hands the Unix one to Windows programs) sets it up:
//   PALVEX_SOAK_SECONDS         how long the random actions go on (default 120)
//   PALVEX_SOAK_WARMUP_SECONDS  after how long the figures at start are taken
//                               (default a quarter of the time, at most 60 s)
//   PALVEX_SOAK_SEED            replays the run of that seed; the seed of each
//                               run is printed as a NOTE
//
// The actions, drawn in shuffled rounds so that each kind comes up in every
// round: F9 presses of random lengths (short taps, which the tool's 100 ms tick
// may miss, presses of 100-400 ms, holds of up to 2 s, which toggle again at
// each poll after the lock-out), the stand-in game closed as the player closes
// it or killed, and started again, the tool window restored from outside,
// resized from outside (the tool puts its size back), asked to close (answered
// No), and the scaling changed while the tool is minimized. The game that
// comes back after a close or a kill takes turns through the four kinds of
// tests/standin_game/: the GDI window (standin_game), Direct3D 9 in exclusive
// full screen (standin_d3d9), a DXGI swap chain in exclusive full screen
// (standin_dxgi) and the older game that sets 800 x 600 itself
// (standin_modeset); the figures say how many presses went to each. Each
// action's visible effect lands before the next: the driver waits, with
// deadlines, until nothing has changed for a while with F9 up and the delayed
// click that follows a minimize has come. The exact timing of the toggle is not
// checked.
//
// The scaling changes as Windows changes it on a laptop at 150 %: the tests'
// hooks inside the tool's thread (dpi_hook.cpp) send WM_DPICHANGED at every
// display-mode change to another DPI (144 at the desktop's 1024 x 768, 96 at
// 800 x 600; so inside each of the tool's own display switches), and the
// driver has them send one to the other DPI at random moments while the tool
// is minimized (also in the middle of F9 presses) and while its close question
// is open.
//
// Throughout: the tool runs, is one window and one process, the display is only
// ever 1024 x 768 or 800 x 600, and after each press the game's state and the
// display agree (and the tool is minimized with the game, unless the delayed
// click restored it through Wine's icon of it: RestoredByItsIcon). Whenever
// the tool window comes back from its icon, answers No to its question or puts
// its size back after a resize, it has its size at the scaling it was told
// last: Form1's client area in twips, in pixels at that DPI. At the end the
// tool answers a message within 1000 ms, and its object counts and memory are
// flat (see CheckFlat).
#include <windows.h>
// After windows.h, which they need:
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "tests/wine/dpi_support.h"
#include "tests/wine/f9_press.h"
#include "tests/wine/fullscreen_game.h"
#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

// ---------------------------------------------------------------------------
// What the environment asks for

double SoakSeconds() {
    return EnvNumber(L"PALVEX_SOAK_SECONDS", 120);
}

double WarmUpSeconds() {
    return EnvNumber(L"PALVEX_SOAK_WARMUP_SECONDS", std::min(60.0, SoakSeconds() / 4));
}

unsigned Seed() {
    wchar_t text[32] = {};
    const DWORD length = GetEnvironmentVariableW(L"PALVEX_SOAK_SEED", text, 32);
    if (length > 0 && length < 32) {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text, &end, 10);
        if (end != text) return static_cast<unsigned>(value);
    }
    return static_cast<unsigned>(GetTickCount64() * 2654435761u) ^ GetCurrentProcessId();
}

// ---------------------------------------------------------------------------
// The tool's windows and processes

Size WindowSize(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Every top-level window of the tool's class, shown or not, of any process.
BOOL CALLBACK CountForm(HWND window, LPARAM parameter) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (wcscmp(className, kFormClass) == 0) ++*reinterpret_cast<int*>(parameter);
    return TRUE;
}

int FormWindows() {
    int count = 0;
    EnumWindows(CountForm, reinterpret_cast<LPARAM>(&count));
    return count;
}

int ToolProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"PalvexCF.exe") == 0) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// ---------------------------------------------------------------------------
// The figures that are to stay flat

struct Figures {
    ToolObjects objects;  // as the tests' hook counts them inside the tool
    bool objectsCounted = false;
    DWORD handles = 0;   // every handle of the tool's process
    DWORD wineKeys = 0;  // of them, Wine's display-device keys (see HandleCensus)
    SIZE_T workingSetKb = 0, privateKb = 0;
    DWORD ownHandles() const { return handles - wineKeys; }
};

// The handles that a process holds, from the system's list of every handle
// (NtQuerySystemInformation, SystemHandleInformation), which Wine's server
// keeps (GetProcessHandleCount reports 0 under Wine), and how many of them are
// registry keys under ...\Control\DeviceClasses\: Wine 8's win32u opens such
// keys of its display devices inside ChangeDisplaySettings and never closes
// them, a few per switch, in the process that switches (the tool opens no
// registry key itself). Counted apart, so that the tool's own handles can be
// checked. Returns false when unavailable.
struct ProcessHandles {
    DWORD total = 0, wineKeys = 0;
};

bool HandleCensus(DWORD processId, ProcessHandles& census) {
    struct Entry {  // SYSTEM_HANDLE_TABLE_ENTRY_INFO
        ULONG ownerPid;
        BYTE objectType, flags;
        USHORT handle;
        void* object;
        ACCESS_MASK access;
    };
    struct CountedString {  // UNICODE_STRING
        USHORT length, maximumLength;
        wchar_t* buffer;
    };
    using QuerySystem = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    static const auto querySystem = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
    static const auto queryObject = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
    if (!querySystem || !queryObject) return false;
    constexpr int kSystemHandleInformation = 16, kObjectNameInformation = 1;

    std::vector<BYTE> list(1 << 16);
    LONG status = -1;
    for (int attempt = 0; attempt < 8 && status != 0; ++attempt) {
        ULONG needed = 0;
        status = querySystem(kSystemHandleInformation, list.data(), static_cast<ULONG>(list.size()),
                             &needed);
        if (status != 0) list.resize(std::max<size_t>(list.size() * 2, needed + 4096));
    }
    if (status != 0) return false;
    ULONG count = 0;
    std::memcpy(&count, list.data(), sizeof count);
    const BYTE* entries = list.data() + sizeof(void*);  // after the count, aligned

    HANDLE source = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
    census = {};
    std::vector<BYTE> name(4096);
    for (ULONG i = 0; i < count; ++i) {
        Entry entry;
        std::memcpy(&entry, entries + i * sizeof(Entry), sizeof entry);
        if (entry.ownerPid != processId) continue;
        ++census.total;
        HANDLE copy = nullptr;
        if (!source ||
            !DuplicateHandle(source, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(entry.handle)),
                             GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            continue;
        }
        ULONG got = 0;
        if (queryObject(copy, kObjectNameInformation, name.data(), static_cast<ULONG>(name.size()),
                        &got) == 0) {
            const auto* text = reinterpret_cast<const CountedString*>(name.data());
            if (text->buffer &&
                std::wstring_view(text->buffer, text->length / 2)
                        .find(L"\\Control\\DeviceClasses\\") != std::wstring_view::npos) {
                ++census.wineKeys;
            }
        }
        CloseHandle(copy);
    }
    if (source) CloseHandle(source);
    return true;
}

void SampleMemory(HANDLE process, Figures& figures) {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        figures.workingSetKb = memory.WorkingSetSize / 1024;
        figures.privateKb = memory.PagefileUsage / 1024;
    }
}

Figures Sample(HANDLE process, HWND form) {
    Figures figures;
    figures.objectsCounted = CountToolObjects(form, figures.objects);
    ProcessHandles census;
    if (HandleCensus(GetProcessId(process), census)) {
        figures.handles = census.total;
        figures.wineKeys = census.wineKeys;
    }
    SampleMemory(process, figures);
    return figures;
}

std::string FiguresText(const Figures& f) {
    return (f.objectsCounted ? ToolObjectsText(f.objects) : "GDI and USER objects not counted") +
           ", handles " + std::to_string(f.handles) + " (" + std::to_string(f.wineKeys) +
           " of them Wine's display-device keys), working set " + std::to_string(f.workingSetKb) +
           " kB, private " + std::to_string(f.privateKb) + " kB";
}

// Flat: the figure at the end is at most slack above the one taken after the
// warm-up (until every kind of game and action has run once, when caches,
// fonts and the libraries' pages have settled). The slack is small and
// absolute, so that a steady leak fails: a handle or an object per press
// leaks hundreds over a soak; 2 MB of memory is a few hundred bytes per press
// over a long one. Handles and objects are exact counts, compared at the two
// moments; memory moves by a megabyte either way from one sample to the next
// (Wine's heaps, the pages of the libraries a display switch touches), so it
// is compared as the median of a minute's samples at each end (MemoryTrend).
// The GDI and USER objects are the tests' hook's counts inside the tool,
// compared from halfway between the warm-up and the end
// (Wine's GetGuiResources answers 0 for every process). A figure that Wine
// reports as 0 at both ends is noted, not checked; scripts/soak checks the
// resident memory that Linux reports for the tool's process in the same way.
constexpr DWORD kObjectSlack = 8;
constexpr SIZE_T kMemorySlackKb = 2048;
// The working set (and the resident memory scripts/soak reads) goes on
// growing for some minutes after everything has run once, as pages of Wine's
// libraries are touched the first time; it is judged only over ten minutes
// of samples or more. The private memory, the heaps, is judged in every soak.
constexpr ULONGLONG kWorkingSetJudgedAfterMs = 600000;

// The tool's working set and private memory, sampled every 5 s after the
// warm-up: the median of the first minute's samples and of the last minute's
// (of a third of them each, in a soak too short for two minutes).
class MemoryTrend {
public:
    static constexpr ULONGLONG kIntervalMs = 5000;
    static constexpr size_t kMinute = 12;

    void Add(const Figures& figures) {
        workingSetKb_.push_back(figures.workingSetKb);
        privateKb_.push_back(figures.privateKb);
    }
    // Figures' memory replaced by the medians at the start and at the end.
    void AtStart(Figures& figures) const { Median(figures, true); }
    void AtEnd(Figures& figures) const { Median(figures, false); }
    size_t Samples() const { return workingSetKb_.size(); }
    // How many samples each median is taken of.
    size_t Compared() const { return std::clamp<size_t>(Samples() / 3, 1, kMinute); }

private:
    void Median(Figures& figures, bool atStart) const {
        if (Samples() == 0) return;
        figures.workingSetKb = MedianOf(workingSetKb_, atStart, Compared());
        figures.privateKb = MedianOf(privateKb_, atStart, Compared());
    }
    static SIZE_T MedianOf(const std::vector<SIZE_T>& all, bool atStart, size_t count) {
        std::vector<SIZE_T> part(atStart ? all.begin() : all.end() - count,
                                 atStart ? all.begin() + count : all.end());
        std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
        return part[part.size() / 2];
    }

    std::vector<SIZE_T> workingSetKb_, privateKb_;
};

template <typename T>
void CheckFlat(Report& report, const std::string& what, T start, T end, T slack,
               const std::string& unit) {
    if (start == 0 && end == 0) {
        report.Note("soak: Wine reports no " + what + " (0 at start and end): not checked");
        return;
    }
    report.Check(end <= start + slack,
                 what + " flat (at most " + std::to_string(slack) + unit +
                     " more at the end than after the warm-up)",
                 std::to_string(start) + unit + " after the warm-up, " + std::to_string(end) +
                     unit + " at the end");
}

// ---------------------------------------------------------------------------

class Soak {
public:
    explicit Soak(Context& context) : context_(context), report_(context.report) {}
    ~Soak() {
        if (query_) CloseHandle(query_);
        CloseCatcher();
    }

    void Run();

private:
    enum class Action { kPress, kRestore, kResize, kCloseNo, kCloseGame, kKillGame, kScaling };
    // The kinds of game, in the order they take turns beside the tool.
    enum Kind { kGdi, kD3d9, kDxgi, kModeset, kKinds };
    static constexpr const char* kKindNames[kKinds] = {"GDI", "d3d9", "dxgi", "modeset"};

    bool SetUp();
    Action Next();
    void Do(Action action);
    // What the game and the display look like to a press.
    struct PressLook {
        bool iconic, zoomed;
        Size mode;
        bool operator==(const PressLook&) const = default;
    };
    static const char* LookName(const PressLook& look) {
        return look.iconic ? "min" : look.zoomed ? "max" : "res";
    }
    static bool ShownLook(const PressLook& look) { return look.zoomed && !look.iconic; }
    // One F9 press as it was driven and seen, for its judgement.
    struct PressSeen {
        HWND game = nullptr;
        int holdMs = 0;
        ULONGLONG downAt = 0, upAt = 0;
        PressLook before{}, last{};
        // Anything changed: the game, the display, or the tool minimized.
        bool changed = false;
        ULONGLONG lastChangeAt = 0, lastMinimizeAt = 0;
        // The tool toggles by its own record of whether the game is in front,
        // and minimizes its own window with the game. A full-screen game whose
        // window loses the foreground (here when the tool is restored, resized
        // or asked to close from outside) acts by itself, which the tool does
        // not learn: Wine's Direct3D 9 runtime minimizes it and gives the
        // desktop its mode back, the mode-setter gives the mode back and stays
        // where it is, and Wine's DXGI leaves the swap chain in full screen at
        // 800 x 600. The tool's next toggle then minimizes a game that may
        // already be, and only its own window shows that the press was
        // handled. The show that follows waits for the first tick after the
        // 500 ms lock-out, which a loaded machine can push past the end of a
        // hold of 900 ms.
        bool toolShownBefore = false;
        int clicksBefore = 0, clicksSeen = 0;  // the catcher's
        // The game's clicks before the press, as read before the previous
        // look, and before the last show seen (-1: no show seen in this press).
        int gameClicksBefore = 0, gameClicksRead = 0, gameClicksBeforeShow = -1;
        // Each change with its time after F9 down.
        std::string trace;
        bool settled = false, answers = false;
    };
    void Press();
    static PressLook LookAt(HWND game);
    void StartObserving(PressSeen& seen);
    void ObservePress(PressSeen& seen);
    void JudgePress(const PressSeen& seen);
    void Restore();
    void Resize();
    void CloseAnsweredNo();
    void RestartGame(bool kill);
    bool StartGame();
    // The full-screen game playing, or none for the GDI one.
    FullScreenGame* FullScreen() {
        FullScreenGame* const games[kKinds] = {nullptr, &d3d9_, &dxgi_, &modeset_};
        return games[playing_];
    }
    HWND GameWindow() { return FullScreen() ? FullScreen()->window() : gdi_.window(); }
    int GameClicks() { return FullScreen() ? FullScreen()->Clicks() : gdi_.Clicks(); }
    void TerminateGame() { FullScreen() ? FullScreen()->Terminate() : gdi_.Terminate(); }
    bool CloseGame(std::string& error);
    bool ShowTool();
    // The game's window and, for a full-screen one, its device's state.
    std::string GameText();
    std::string CursorText();
    bool RestoredByItsIcon();
    int NextDpi() { return ToldDpi(form_, screenDpi_) == 144 ? 96 : 144; }
    void ChangeScaling();
    bool AtScaledSize(std::string& seen);
    bool CheckScaledSize(const std::string& when);
    void CheckOneTool();
    // Every kind of game has been pressed and every action that takes a path
    // of its own has run once, the scalings both ways among them.
    bool EverythingRan();
    void Finish(Figures start, const MemoryTrend& memory);
    std::string FiguresNote(const Figures& start, const Figures& end) const;

    // Watches what must hold at every moment; called on every poll.
    void Watch();
    // The last changes of the foreground window and of the tool's icon that
    // Watch saw, oldest first, in ms from the given moment: what a failed
    // click or an unexpected minimize needs.
    std::string ChangesSince(ULONGLONG since) const;
    bool Wait(const std::function<bool()>& condition, DWORD timeoutMs, DWORD intervalMs = 20) {
        return PollUntil(
                   [&] {
                       Watch();
                       return toolEnded_ || condition();
                   },
                   timeoutMs, intervalMs) &&
               !toolEnded_;
    }
    void Idle(DWORD ms) {
        Wait([] { return false; }, ms);
    }
    int Random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // A failure in the middle of the soak: the first ones are listed, the
    // others counted; the soak goes on unless the tool has ended.
    void Problem(const std::string& name, const std::string& detail);

    Context& context_;
    Report& report_;
    ToolProcess tool_;
    DpiHooks hooks_;  // removed before the tool ends
    // The game beside the tool: one of the four stand-ins at a time.
    StandInGame gdi_;
    // The DXGI game leaves full screen when it loses the foreground, as DXGI
    // does on Windows (standin_dxgi.cpp): under Wine's, kept in full screen,
    // its window stays topmost over the tool restored in front of it, and over
    // the tool's close question.
    FullScreenGame d3d9_{L"d3d9"}, dxgi_{L"dxgi", L"--leave-when-inactive"}, modeset_{L"modeset"};
    int playing_ = kGdi;
    HWND form_ = nullptr;
    HANDLE query_ = nullptr;
    int screenDpi_ = 96;
    std::mt19937 random_;
    std::vector<Action> round_;

    bool toolEnded_ = false;
    int problems_ = 0;
    int unlisted_ = 0;
    int badModes_ = 0;
    Size badMode_;

    int presses_ = 0, handled_ = 0, longPresses_ = 0;
    int kindPresses_[kKinds] = {};
    int minimizes_ = 0, caught_ = 0;
    // presses that ended in a minimize; its click caught
    int closed_ = 0, killed_ = 0, restores_ = 0, resizes_ = 0, closeNo_ = 0;
    int closeClickedAgain_ = 0;  // clicks on No after the first
    // The driver's scaling changes that the tool handled: while minimized
    // (between actions, and in the middle of F9 presses), and behind the
    // question; the sizes checked at the current scaling.
    int dpiIconic_ = 0, dpiInPress_ = 0, dpiQuestion_ = 0, sizeChecks_ = 0;
    // Presses whose delayed click restored the tool through Wine's icon of it
    // (RestoredByItsIcon): judged on the game and the display alone.
    int iconRestores_ = 0;

    struct Change {
        ULONGLONG at;
        HWND foreground;
        bool toolIconic;
    };
    std::deque<Change> changes_;
    ULONGLONG startedAt_ = 0;  // of the random actions
};

void Soak::Problem(const std::string& name, const std::string& detail) {
    ++problems_;
    if (problems_ <= 20) {
        report_.Fail(name, detail + " (at " +
                               std::to_string((GetTickCount64() - startedAt_) / 1000) + " s)");
    } else {
        ++unlisted_;
    }
}

void Soak::Watch() {
    const Size mode = CurrentMode();
    if (!AllowedMode(mode)) {
        ++badModes_;
        badMode_ = mode;
    }
    if (!toolEnded_ && tool_.HasExited()) toolEnded_ = true;
    const Change now{GetTickCount64(), GetForegroundWindow(), IsIconic(form_) != 0};
    if (changes_.empty() || changes_.back().foreground != now.foreground ||
        changes_.back().toolIconic != now.toolIconic) {
        changes_.push_back(now);
        if (changes_.size() > 12) changes_.pop_front();
    }
}

std::string Soak::ChangesSince(ULONGLONG since) const {
    std::string text;
    for (const Change& change : changes_) {
        const long long ms = static_cast<long long>(change.at) - static_cast<long long>(since);
        text += (text.empty() ? "" : "; ") + std::string(ms >= 0 ? "+" : "") + std::to_string(ms) +
                " ms foreground " + DescribeWindow(change.foreground) +
                (change.toolIconic ? ", the tool minimized" : "");
    }
    return text;
}

// A full-screen game runs once its device does (the mode-setter: once it has
// set 800 x 600).
bool Soak::StartGame() {
    std::string error;
    FullScreenGame* const fullScreen = FullScreen();
    const bool started = fullScreen ? fullScreen->Start(context_.exePath, 30000, error)
                                    : gdi_.Start(context_.exePath, kGameTitle, 20000, error);
    if (started) return true;
    Problem(std::string("the ") + kKindNames[playing_] + " stand-in game starts", error);
    return false;
}

// As the player closes it; waits for its process to end.
bool Soak::CloseGame(std::string& error) {
    FullScreenGame* const fullScreen = FullScreen();
    if (!fullScreen) return gdi_.Close(error);
    if (fullScreen->PostClose() && Wait([&] { return fullScreen->HasExited(); }, 10000)) {
        return true;
    }
    error = "standin_" + fullScreen->name() + " did not end within 10 s of WM_CLOSE";
    return false;
}

// What the tool's thread had taken from its queue when its window was last
// minimized, and last brought back from its icon (noted by the DPI hook).
std::string LastMinimizeText(HWND form) {
    const auto in = [form](const wchar_t* message, const wchar_t* wParam, const wchar_t* outside) {
        const int taken = HookNumber(form, message);
        std::string text = Hex(static_cast<std::uintptr_t>(taken));
        if (taken == WM_TIMER)
            text += " (WM_TIMER of Timer" + std::to_string(HookNumber(form, wParam)) + ")";
        if (HookNumber(form, outside)) text += ", by another thread";
        return text;
    };
    return "the tool last minimized after its thread took message " +
           in(L"PalvexTest_MinimizedIn", L"PalvexTest_MinimizedInWParam",
              L"PalvexTest_MinimizedFromOutside") +
           ", last restored after " +
           in(L"PalvexTest_RestoredIn", L"PalvexTest_RestoredInWParam",
              L"PalvexTest_RestoredFromOutside") +
           "; its icon then at " +
           std::to_string(static_cast<short>(LOWORD(HookNumber(form, L"PalvexTest_IconAt")))) +
           "," +
           std::to_string(static_cast<short>(HIWORD(HookNumber(form, L"PalvexTest_IconAt")))) +
           ", last moved while minimized to " +
           std::to_string(static_cast<short>(LOWORD(HookNumber(form, L"PalvexTest_IconMovedTo")))) +
           "," +
           std::to_string(static_cast<short>(HIWORD(HookNumber(form, L"PalvexTest_IconMovedTo")))) +
           " after " +
           in(L"PalvexTest_IconMovedIn", L"PalvexTest_IconMovedInWParam",
              L"PalvexTest_IconMovedFromOutside");
}

// Wine's virtual desktop keeps a minimized window on the desktop as a small
// title bar that one click restores, at the bottom left or at a place its
// placement kept (at times the window's own top-left, where the cursor may
// be); Windows keeps a minimized window off every monitor under its taskbar
// (minimized metrics ARW_HIDE), where no click lands. Whether the tool came
// back because a click (the delayed one, at the cursor) landed on that icon:
// its thread restored it right after a button went up, and the icon it had
// lies under the cursor.
bool Soak::RestoredByItsIcon() {
    if (HookNumber(form_, L"PalvexTest_RestoredIn") != WM_LBUTTONUP) return false;
    const int at = HookNumber(form_, L"PalvexTest_IconAt");
    const int left = static_cast<short>(LOWORD(at)), top = static_cast<short>(HIWORD(at));
    const RECT icon{left, top, left + GetSystemMetrics(SM_CXMINIMIZED),
                    top + GetSystemMetrics(SM_CYMINIMIZED)};
    POINT cursor{};
    return GetCursorPos(&cursor) && PtInRect(&icon, cursor);
}

// Where the cursor is, what lies under it, and the tool window's rectangle.
std::string Soak::CursorText() {
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT tool{};
    GetWindowRect(form_, &tool);
    return "the cursor at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + " over " +
           DescribeWindow(WindowFromPoint(cursor)) + ", the catcher's last click " +
           std::to_string(GetTickCount64() - catcher.lastClickAt) + " ms ago; the tool window at " +
           std::to_string(tool.left) + "," + std::to_string(tool.top) + " to " +
           std::to_string(tool.right) + "," + std::to_string(tool.bottom);
}

std::string Soak::GameText() {
    std::string text = "the game " + DescribeWindow(GameWindow()) + " " + WindowState(GameWindow());
    if (FullScreenGame* fullScreen = FullScreen()) {
        text += ", " + fullScreen->StateName();
        if (fullScreen == &dxgi_) {
            text +=
                ", swap chain in full screen " + std::to_string(fullScreen->SwapChainFullScreen());
        }
    }
    return text;
}

// The tool window restored from outside, as a click on its taskbar entry does.
bool Soak::ShowTool() {
    if (!IsIconic(form_)) return true;
    RestoreWindow(form_, 0);
    if (!Wait([&] { return !IsIconic(form_); }, 5000)) {
        if (!toolEnded_) {
            Problem("the tool window restores from outside", "it stays minimized for 5 s");
        }
        return false;
    }
    CheckScaledSize("restored from its icon");
    return true;
}

// Whether the tool window has its size at the DPI it was told last: the
// client area Form1's twips make at that DPI, in the frame for it.
bool Soak::AtScaledSize(std::string& seen) {
    const int dpi = ToldDpi(form_, screenDpi_);
    const SIZE client = ClientSize(dpi), outer = OuterSize(form_, dpi);
    RECT clientNow{}, outerNow{};
    GetClientRect(form_, &clientNow);
    GetWindowRect(form_, &outerNow);
    const Size clientSeen{clientNow.right, clientNow.bottom};
    const Size outerSeen{outerNow.right - outerNow.left, outerNow.bottom - outerNow.top};
    if (clientSeen == Size{client.cx, client.cy} && outerSeen == Size{outer.cx, outer.cy}) {
        return true;
    }
    seen = "told " + std::to_string(dpi) + " dpi, the window is " + ToString(outerSeen) +
           " (client " + ToString(clientSeen) + "), expected " +
           ToString(Size{outer.cx, outer.cy}) + " (client " + ToString(Size{client.cx, client.cy}) +
           ")";
    return false;
}

// A scaling change may land just then (a game's runtime gives the desktop its
// mode back when the tool takes the foreground from it), and the size to
// have changes with it: polled with a deadline. A window that keeps the size
// of another DPI keeps it throughout.
bool Soak::CheckScaledSize(const std::string& when) {
    std::string seen;
    if (Wait([&] { return !IsIconic(form_) && AtScaledSize(seen); }, 3000)) {
        ++sizeChecks_;
        return true;
    }
    if (!toolEnded_) {
        Problem(
            "the tool window " + when + " has its size at the current scaling",
            (IsIconic(form_) ? "it is minimized again; " : "") + seen + "; " + HookCounts(form_));
    }
    return false;
}

// While the tool is minimized: Windows' scaling changes to the laptop's other
// one, at no display switch of the tool's.
void Soak::ChangeScaling() {
    if (PostDpiChangeScaled(form_, NextDpi(), 0, 0)) {
        ++dpiIconic_;
    } else if (!tool_.HasExited()) {
        Problem("the minimized tool handles a WM_DPICHANGED", "it has not returned within 5 s");
    }
}

bool Soak::SetUp() {
    // The driver sees the screen in physical pixels, as the tool does.
    SetProcessDPIAware();
    screenDpi_ = ScreenDpi();
    if (!report_.Check(screenDpi_ == 96, "the screen is 96 dpi",
                       "it is " + std::to_string(screenDpi_) + " dpi") ||
        !NoGameYet(report_)) {
        return false;
    }
    form_ = StartTool(context_, tool_);
    if (!form_ || !hooks_.Install(report_, context_, form_, true)) return false;
    query_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, tool_.id());
    if (!report_.Check(query_ != nullptr, "the driver opens the tool's process for its figures",
                       "OpenProcess failed, error " + std::to_string(GetLastError()))) {
        return false;
    }
    if (!report_.Check(CreateCatcher(false) != nullptr, "driver's catcher window opens",
                       "CreateWindowExW failed, error " + std::to_string(GetLastError()))) {
        return false;
    }
    // The cursor where it stays before the game opens under it (scenario_f9.cpp);
    // every later game opens under it there too.
    if (!report_.Check(MoveMouse(kCursor), "cursor at 400,300", "the cursor did not get there")) {
        return false;
    }
    std::string error;
    if (!report_.Check(gdi_.Start(context_.exePath, kGameTitle, 20000, error),
                       "the stand-in game starts", error)) {
        return false;
    }
    return WatcherMinimizes(report_, form_) && ShowTool();
}

// Rounds of twenty-two, shuffled: most are F9 presses, and every kind of
// action comes up in each round.
Soak::Action Soak::Next() {
    if (round_.empty()) {
        round_.assign(13, Action::kPress);
        round_.insert(round_.end(), 2, Action::kRestore);
        round_.insert(round_.end(), 2, Action::kResize);
        round_.insert(round_.end(), 2, Action::kScaling);
        round_.push_back(Action::kCloseNo);
        round_.push_back(Action::kCloseGame);
        round_.push_back(Action::kKillGame);
        std::shuffle(round_.begin(), round_.end(), random_);
    }
    const Action action = round_.back();
    round_.pop_back();
    // Restoring a window that is not minimized does nothing; the scaling
    // changes here while it is (behind the question, CloseAnsweredNo).
    if ((action == Action::kRestore || action == Action::kScaling) && !IsIconic(form_)) {
        return Action::kPress;
    }
    return action;
}

void Soak::Do(Action action) {
    switch (action) {
        case Action::kPress:
            Press();
            break;
        case Action::kRestore:
            Restore();
            break;
        case Action::kResize:
            Resize();
            break;
        case Action::kCloseNo:
            CloseAnsweredNo();
            break;
        case Action::kCloseGame:
            RestartGame(false);
            break;
        case Action::kKillGame:
            RestartGame(true);
            break;
        case Action::kScaling:
            ChangeScaling();
            break;
    }
}

// ---------------------------------------------------------------------------
// One F9 press: driven (Press), observed (ObservePress) and judged
// (JudgePress), each on its own.

// One F9 press of a random length, held with HoldF9: whenever Wine releases
// the key (a window took the focus), it goes down again until the press is
// over. The soak's own checks (Watch) go on meanwhile, and so does the
// observation of the press; one press in four, the scaling changes at a
// random moment of it, if the tool is minimized then (as it is from the
// press's minimize on).
void Soak::Press() {
    if (!IsWindow(GameWindow())) {  // a start that failed before
        TerminateGame();
        if (!StartGame()) return;
    }
    PressSeen seen;
    seen.game = GameWindow();
    const int kind = Random(0, 99);
    if (kind < 30) {
        seen.holdMs = Random(20, 90);  // a tap, which the 100 ms tick may miss
    } else if (kind < 75) {
        seen.holdMs = Random(100, 400);
    } else {
        seen.holdMs = Random(500, 2000);  // held: re-toggles every few hundred ms
    }
    ++presses_;
    ++kindPresses_[playing_];
    if (seen.holdMs >= 400) ++longPresses_;
    const int dpiAtMs = Random(0, 3) == 0 ? Random(0, seen.holdMs + 600) : -1;
    const int requestsBefore = RequestedDpiChangesHandled(form_);
    bool dpiPosted = false;
    const auto changeScaling = [&] {
        if (dpiAtMs >= 0 && !dpiPosted &&
            GetTickCount64() - seen.downAt >= static_cast<ULONGLONG>(dpiAtMs) && IsIconic(form_)) {
            PostDpiRequestScaled(form_, NextDpi(), 0, 0);
            dpiPosted = true;
        }
    };
    StartObserving(seen);

    seen.downAt = GetTickCount64();
    HoldF9(
        [&] {
            Watch();
            changeScaling();
            ObservePress(seen);
            return toolEnded_ ||
                   GetTickCount64() - seen.downAt >= static_cast<ULONGLONG>(seen.holdMs);
        },
        seen.holdMs + 2000);
    seen.upAt = GetTickCount64();
    seen.lastChangeAt = std::max(seen.lastChangeAt, seen.upAt);

    // Settled: nothing changed for 800 ms with F9 up (a tick that saw the key
    // has acted), and the tool's last action has landed. After a minimize that
    // is the delayed click, 500 ms later: it has been sent once the lock-out is
    // over, with a margin; it is not required to reach the catcher: after a
    // show and a minimize within one press, Wine may move the cursor with the
    // display switch, or deliver the click elsewhere. After a show it is the
    // click on the game, which follows ShowWindow: under Wine the game is
    // maximized before that call has resized it and returned.
    seen.settled = Wait(
        [&] {
            changeScaling();
            ObservePress(seen);
            const ULONGLONG now = GetTickCount64();
            const bool showOver = !ShownLook(seen.last) || seen.gameClicksBeforeShow < 0 ||
                                  seen.gameClicksRead > seen.gameClicksBeforeShow;
            return now - seen.lastChangeAt >= 800 && showOver &&
                   (seen.lastMinimizeAt == 0 || now - seen.lastMinimizeAt >= 1200 ||
                    catcher.lastClickAt > seen.lastMinimizeAt);
        },
        6000, 10);
    if (seen.lastMinimizeAt) {
        ++minimizes_;
        if (catcher.lastClickAt > seen.lastMinimizeAt) ++caught_;
    }
    if (dpiPosted) {
        if (Wait([&] { return RequestedDpiChangesHandled(form_) > requestsBefore; }, 5000)) {
            ++dpiInPress_;
        } else if (!toolEnded_) {
            Problem("F9 press " + std::to_string(presses_) +
                        ": the minimized tool handles a WM_DPICHANGED in the middle of it",
                    "it has not returned within 5 s");
        }
    }
    if (toolEnded_) return;
    DWORD_PTR ignored = 0;
    seen.answers = SendWithTimeout(form_, WM_NULL, 0, 0, ignored);
    if (seen.changed) ++handled_;
    JudgePress(seen);
}

Soak::PressLook Soak::LookAt(HWND game) {
    return PressLook{IsIconic(game) != 0, IsZoomed(game) != 0, CurrentMode()};
}

void Soak::StartObserving(PressSeen& seen) {
    seen.before = seen.last = LookAt(seen.game);
    seen.toolShownBefore = !IsIconic(form_);
    seen.clicksBefore = seen.clicksSeen = catcher.clicks;
    seen.gameClicksBefore = seen.gameClicksRead = GameClicks();
}

// What has changed since the last look: the game's state and the display, the
// tool's minimize, the catcher's clicks, each change traced with its time.
void Soak::ObservePress(PressSeen& seen) {
    const int gameClicks = GameClicks();
    const PressLook now = LookAt(seen.game);
    if (!(now == seen.before)) seen.changed = true;
    if (seen.toolShownBefore && seen.lastMinimizeAt == 0 && IsIconic(form_)) {
        seen.changed = true;
        seen.lastMinimizeAt = seen.lastChangeAt = GetTickCount64();
        seen.trace += " " + std::to_string(seen.lastMinimizeAt - seen.downAt) + ":tool-min";
    }
    // The show's own click comes after ShowWindow, so after the look that
    // was not yet shown.
    if (ShownLook(now) && !ShownLook(seen.last)) seen.gameClicksBeforeShow = seen.gameClicksRead;
    seen.gameClicksRead = gameClicks;
    if (!(now == seen.last) || catcher.clicks != seen.clicksSeen) {
        if (now.iconic && !seen.last.iconic) seen.lastMinimizeAt = GetTickCount64();
        seen.trace += " " + std::to_string(GetTickCount64() - seen.downAt) + ":" + LookName(now) +
                      "/" + ToString(now.mode) + "/c" + std::to_string(catcher.clicks);
        seen.last = now;
        seen.clicksSeen = catcher.clicks;
        seen.lastChangeAt = GetTickCount64();
    }
}

// The press settled, the tool answers, a long press toggled the game, and
// what the toggle leaves, with C1 checked as it starts: the game minimized
// with the tool and the desktop at its own size, or shown maximized at
// 800 x 600.
void Soak::JudgePress(const PressSeen& seen) {
    const std::string press =
        "F9 press " + std::to_string(presses_) + " (" + std::to_string(seen.holdMs) + " ms)";
    const std::string traced =
        "; seen (ms after F9 down: game/display/clicks behind it):" + seen.trace + " up at " +
        std::to_string(seen.upAt - seen.downAt);
    if (!seen.settled) {
        POINT cursor{};
        GetCursorPos(&cursor);
        Problem(
            press + " settles",
            "still changing 6 s after F9 went up; the game is " + WindowState(seen.game) +
                ", the tool " + WindowState(form_) + ", the display " + ToString(CurrentMode()) +
                ", the cursor at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) +
                " over " + DescribeWindow(WindowFromPoint(cursor)) + "; the game has had " +
                std::to_string(GameClicks() - seen.gameClicksBefore) + " clicks" +
                (seen.gameClicksBeforeShow < 0
                     ? std::string()
                     : " (" + std::to_string(seen.gameClicksBeforeShow - seen.gameClicksBefore) +
                           " before the last show)") +
                traced);
    }
    if (!seen.answers) Problem(press + ": the tool answers", "WM_NULL got no answer within 3 s");
    if (seen.holdMs >= 400 && !seen.changed) {
        Problem(press + " toggles the game",
                "nothing changed: the game is " + WindowState(seen.game) + ", the display " +
                    ToString(CurrentMode()) + "; before F9 down: the game " +
                    LookName(seen.before) + "/" + ToString(seen.before.mode) + "/c" +
                    std::to_string(seen.clicksBefore) + traced);
    }
    if (!seen.changed || !seen.settled) return;
    const PressLook now = LookAt(seen.game);
    const std::string seenText = traced + "; since F9 went down: " + ChangesSince(seen.downAt) +
                                 "; " + LastMinimizeText(form_) + "; " + GameText() + "; " +
                                 CursorText();
    if (now.iconic && now.mode == kDesktop && !IsIconic(form_) && RestoredByItsIcon()) {
        ++iconRestores_;
    } else if (now.iconic && (now.mode != kDesktop || !IsIconic(form_))) {
        Problem(press + " minimizes the game, the tool and restores the display",
                "the display is " + ToString(now.mode) + ", the tool window " + WindowState(form_) +
                    seenText);
    } else if (!now.iconic && now.zoomed && now.mode != kGameMode) {
        Problem(press + " shows the game maximized at 800x600",
                "the display is " + ToString(now.mode) + seenText);
    } else if (!now.iconic && !now.zoomed) {
        Problem(press + " leaves the game minimized or maximized",
                "it is restored; the display is " + ToString(now.mode) + seenText);
    }
}

void Soak::Restore() {
    if (ShowTool()) ++restores_;
}

// SetWindowPos from outside; the tool puts back its size at the current
// scaling.
void Soak::Resize() {
    if (!ShowTool()) return;
    int dWidth = 0, dHeight = 0;
    while (dWidth == 0 && dHeight == 0) {
        dWidth = Random(-1, 1) * Random(10, 120);
        dHeight = Random(-1, 1) * Random(10, 90);
    }
    const Size was = WindowSize(form_);
    const Size asked{was.width + dWidth, was.height + dHeight};
    if (!SetWindowPos(form_, nullptr, 0, 0, asked.width, asked.height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        Problem("SetWindowPos on the tool window", "error " + std::to_string(GetLastError()));
        return;
    }
    if (CheckScaledSize("resized from outside to " + ToString(asked) + " (was " + ToString(was) +
                        ")")) {
        ++resizes_;
    }
}

// What a box's thread says of its input, for a click that did not arrive.
std::string InputStateOf(HWND box, POINT at) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const bool read = GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
    POINT cursor{};
    GetCursorPos(&cursor);
    return "under the point " + DescribeWindow(WindowFromPoint(at)) + "; cursor at " +
           std::to_string(cursor.x) + "," + std::to_string(cursor.y) + "; foreground " +
           DescribeWindow(GetForegroundWindow()) +
           (read ? "; the box's thread: active " + DescribeWindow(info.hwndActive) + ", capture " +
                       DescribeWindow(info.hwndCapture) + ", flags " + std::to_string(info.flags) +
                       ", move/size " + DescribeWindow(info.hwndMoveSize) + ", menu owner " +
                       DescribeWindow(info.hwndMenuOwner) + ", focus " +
                       DescribeWindow(info.hwndFocus)
                 : "; the box's thread state unread");
}

// WM_CLOSE as from the title bar's close button; No clicked in the question.
// A player's click on that button first brings the tool to the front, so the
// driver does that too: a question asked behind the maximized game would take
// the click meant for No on the game. And the player can click it only once
// a full-screen game has let go of the screen: its device lost (Direct3D 9
// minimizes its window, DXGI leaves full screen, the mode-setter gives the
// mode back). Wine's DXGI puts the window it takes out of full screen at the
// top of the windows that are not topmost (SetWindowPos with HWND_NOTOPMOST),
// so a question opened before that would lie under the game.
void Soak::CloseAnsweredNo() {
    if (!ShowTool()) return;
    const ULONGLONG askedAt = GetTickCount64();
    SetForegroundWindow(form_);
    if (!Wait([&] { return GetForegroundWindow() == form_; }, 2000)) {
        if (toolEnded_) return;
        Problem("the tool window takes the foreground, as the click on its title bar gives it",
                "since it was asked: " + ChangesSince(askedAt) + "; " + GameText());
        return;
    }
    FullScreenGame* const fullScreen = FullScreen();
    if (fullScreen &&
        !Wait([&] { return fullScreen->State() != FullScreenState::Running; }, 5000)) {
        if (toolEnded_) return;
        Problem("a full-screen game lets go of the screen when the tool takes the foreground",
                GameText() + " 5 s later");
        return;
    }
    PostMessageW(form_, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    Wait(
        [&] {
            for (HWND candidate : VisibleTopLevelWindows(L"#32770", tool_.id())) {
                if (GetWindow(candidate, GW_OWNER) == form_) box = candidate;
            }
            return box != nullptr;
        },
        5000);
    if (toolEnded_) return;
    if (!box) {
        Problem("WM_CLOSE asks the close question",
                "no dialog owned by the tool window within 5 s");
        return;
    }
    // Every other question: the scaling changes behind it, the window's
    // suggested top-left corner a little off its present one.
    if (Random(0, 1) == 1) {
        if (!PostDpiChangeScaled(form_, NextDpi(), Random(-40, 40), Random(-30, 30))) {
            if (toolEnded_ || tool_.HasExited()) return;
            Problem("the tool handles a WM_DPICHANGED behind its close question",
                    "it has not returned within 5 s");
        } else if (!IsWindow(box) || !IsWindowVisible(box)) {
            Problem("the close question stays open through a scaling change", "it closed");
            return;
        } else {
            ++dpiQuestion_;
        }
    }
    HWND no = GetDlgItem(box, IDNO);
    if (!no) {
        Problem("No in the close question", "no No button");
        return;
    }
    RECT button{};
    GetWindowRect(no, &button);
    const POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    if (!Wait([&] { return WindowFromPoint(centre) == no; }, 3000)) {
        const HWND over = WindowFromPoint(centre);
        Problem("the close question is in front",
                "at its No button lies " + DescribeWindow(over) +
                    (GetWindowLongW(over, GWL_EXSTYLE) & WS_EX_TOPMOST ? ", topmost" : "") +
                    "; since the tool was asked to close: " + ChangesSince(askedAt) + "; " +
                    LastMinimizeText(form_) + "; " + GameText());
    }
    // A box that has just become visible may not yet be on the X screen, which
    // then hands the click to what lies below: a player clicks again, and so
    // does the driver, the pointer coming to the button in small steps as a
    // hand moves it. A box that three such clicks do not answer is a fault;
    // the detail says who held the mouse.
    bool gone = false;
    for (int click = 0; click < 3 && !gone && !toolEnded_; ++click) {
        if (click > 0) ++closeClickedAgain_;
        for (int step = 12; step > 0; step -= 4) MoveMouse({centre.x - step, centre.y - step});
        if (!ClickAt(centre)) Problem("No in the close question", "the click did not get there");
        gone = Wait([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 1500);
    }
    const std::string inputState = gone ? std::string() : InputStateOf(box, centre);
    const bool kept =
        gone &&
        Wait([&] { return IsWindowVisible(form_) && IsWindowEnabled(form_) && !IsIconic(form_); },
             3000);
    MoveMouse(kCursor);
    if (toolEnded_) return;
    if (!gone) {
        Problem("No closes the close question",
                "three clicks on No did not answer it: " + inputState +
                    "; since the tool was asked to close: " + ChangesSince(askedAt));
        // Out of the way, so that the soak can go on.
        PostMessageW(no, BM_CLICK, 0, 0);
        Wait([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 3000);
    } else if (!kept) {
        Problem("No keeps the tool as it was", "its window is " + WindowState(form_) +
                                                   (IsWindowEnabled(form_) ? "" : ", disabled") +
                                                   "; since the tool was asked to close: " +
                                                   ChangesSince(askedAt) + "; " + GameText());
    } else {
        ++closeNo_;
        CheckScaledSize("left by No in its close question");
    }
}

// The game window closed as the player closes it, or its process killed; then
// started again. The tool's watcher may minimize the tool for the new window
// (when it saw the gap): that lands before the next action, which would
// otherwise find the tool minimized under its hands.
void Soak::RestartGame(bool kill) {
    HWND old = GameWindow();
    if (kill) {
        TerminateGame();
        if (!Wait([&] { return !IsWindow(old); }, 5000)) {
            Problem("the killed game's window goes", DescribeWindow(old) + " is still there");
        }
        ++killed_;
    } else {
        std::string error;
        if (!CloseGame(error)) Problem("the stand-in game closes as the player closes it", error);
        TerminateGame();  // its handles; it has ended
        ++closed_;
    }
    playing_ = (playing_ + 1) % kKinds;
    if (!StartGame()) return;
    // The watcher looks for the game window once a second, and minimizes the
    // tool when it finds one that it had seen gone; a restart quicker than
    // its look goes unseen. Once a tick of it has run after the new window
    // came up (WM_NULL answered after it), it has done what it does for it.
    const int watcherTicks = HookNumber(form_, L"PalvexTest_WatcherTicks");
    DWORD_PTR ignored = 0;
    if (!Wait([&] { return HookNumber(form_, L"PalvexTest_WatcherTicks") > watcherTicks; }, 3000) ||
        !SendWithTimeout(form_, WM_NULL, 0, 0, ignored)) {
        if (!toolEnded_) Problem("the watcher looks for the new game window", "no tick in 3 s");
    }
}

void Soak::CheckOneTool() {
    const int windows = FormWindows(), processes = ToolProcesses();
    if (windows != 1 || processes != 1) {
        Problem("one tool", std::to_string(windows) + " windows of class PalvexCF_Form1, " +
                                std::to_string(processes) + " processes PalvexCF.exe");
    }
}

std::string Soak::FiguresNote(const Figures& start, const Figures& end) const {
    const auto pair = [](auto a, auto b) { return std::to_string(a) + "->" + std::to_string(b); };
    std::string perKind;
    for (int kind = 0; kind < kKinds; ++kind) {
        perKind +=
            std::string(" presses_") + kKindNames[kind] + "=" + std::to_string(kindPresses_[kind]);
    }
    return "soak figures: presses=" + std::to_string(presses_) + perKind +
           " handled=" + std::to_string(handled_) + " long=" + std::to_string(longPresses_) +
           " restarts=" + std::to_string(closed_ + killed_) + " closed=" + std::to_string(closed_) +
           " killed=" + std::to_string(killed_) + " restores=" + std::to_string(restores_) +
           " resizes=" + std::to_string(resizes_) + " close_no=" + std::to_string(closeNo_) +
           " icon_restores=" + std::to_string(iconRestores_) +
           " close_clicked_again=" + std::to_string(closeClickedAgain_) +
           " f9_pressed_again=" + std::to_string(catcher.pressedAgain) +
           " display_changes=" + std::to_string(catcher.displayChanges) +
           " minimizes=" + std::to_string(minimizes_) +
           " clicks_caught=" + std::to_string(caught_) +
           " dpi_changes=" + std::to_string(HookNumber(form_, L"PalvexTest_DpiHandled")) +
           " dpi_display=" + std::to_string(HookNumber(form_, L"PalvexTest_DisplayDpiChanges")) +
           " dpi_own_in_tick=" +
           std::to_string(HookNumber(form_, L"PalvexTest_DisplayDpiChangesOwnInTick")) +
           " dpi_iconic=" + std::to_string(dpiIconic_ + dpiInPress_) +
           " dpi_in_press=" + std::to_string(dpiInPress_) +
           " dpi_question=" + std::to_string(dpiQuestion_) +
           " size_checks=" + std::to_string(sizeChecks_) +
           (start.objectsCounted && end.objectsCounted
                ? " gdi=" + pair(start.objects.gdi, end.objects.gdi) +
                      " user=" + pair(start.objects.user, end.objects.user)
                : "") +
           " handles=" + pair(start.ownHandles(), end.ownHandles()) +
           " wine_keys=" + pair(start.wineKeys, end.wineKeys) +
           " working_set_kb=" + pair(start.workingSetKb, end.workingSetKb) +
           " private_kb=" + pair(start.privateKb, end.privateKb);
}

bool Soak::EverythingRan() {
    for (int kind = 0; kind < kKinds; ++kind) {
        if (kindPresses_[kind] == 0) return false;
    }
    return restores_ > 0 && resizes_ > 0 && closeNo_ > 0 && closed_ > 0 && killed_ > 0 &&
           dpiIconic_ > 0 && HookNumber(form_, L"PalvexTest_DisplayDpiChanges") > 1;
}

void Soak::Finish(Figures start, const MemoryTrend& memory) {
    report_.Check(!toolEnded_, "the tool runs throughout the soak", [&] {
        DWORD code = 0;
        tool_.HasExited(&code);
        return "PalvexCF.exe ended with exit code " + std::to_string(code);
    }());
    if (unlisted_) report_.Fail("soak", std::to_string(unlisted_) + " more problems, not listed");
    report_.Check(badModes_ == 0 && catcher.otherModeChanges == 0,
                  "the display is only ever 1024x768 or 800x600",
                  std::to_string(badModes_) + " samples at another mode, the last " +
                      ToString(badMode_) + "; " + std::to_string(catcher.otherModeChanges) +
                      " WM_DISPLAYCHANGE to another, the last " + ToString(catcher.lastOtherMode));
    if (toolEnded_) return;

    DWORD_PTR ignored = 0;
    const ULONGLONG askedAt = GetTickCount64();
    const bool answered =
        SendMessageTimeoutW(form_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored) != 0;
    report_.Check(answered, "at the end the tool answers WM_NULL within 1000 ms",
                  "no answer after " + std::to_string(GetTickCount64() - askedAt) + " ms");
    const int windows = FormWindows(), processes = ToolProcesses();
    report_.Check(windows == 1 && processes == 1,
                  "at the end one tool: one window of class PalvexCF_Form1, one process",
                  std::to_string(windows) + " windows, " + std::to_string(processes) +
                      " processes PalvexCF.exe");
    report_.Check(handled_ > 0, "F9 presses handled", "none of " + std::to_string(presses_));
    const int requested = dpiIconic_ + dpiInPress_ + dpiQuestion_;
    report_.Check(
        HookNumber(form_, L"PalvexTest_DisplayDpiChanges") > 0 && requested > 0 && sizeChecks_ > 0,
        "the scaling changed at display switches and at the driver's moments, and the window's "
        "size was checked at it",
        HookCounts(form_) + "; " + std::to_string(requested) + " of the driver's changes; " +
            std::to_string(sizeChecks_) + " sizes checked");

    Figures end = Sample(query_, form_);
    report_.Note("soak: figures at the end: " + FiguresText(end));
    memory.AtStart(start);
    memory.AtEnd(end);
    report_.Note("soak: memory, the medians of the first and the last " +
                 std::to_string(memory.Compared()) + " of " + std::to_string(memory.Samples()) +
                 " samples 5 s apart: working set " + std::to_string(start.workingSetKb) + " -> " +
                 std::to_string(end.workingSetKb) + " kB, private " +
                 std::to_string(start.privateKb) + " -> " + std::to_string(end.privateKb) + " kB");
    if (report_.Check(start.objectsCounted && end.objectsCounted,
                      "the tests' hook counts the tool's GDI and USER objects halfway from the "
                      "warm-up and at the end",
                      std::string(start.objectsCounted ? "" : "none halfway; ") +
                          (end.objectsCounted ? "" : "none at the end"))) {
        CheckObjectsFlat(report_, start.objects, end.objects, static_cast<int>(kObjectSlack),
                         " at the end against halfway from the warm-up");
    }
    CheckFlat<DWORD>(report_, "handles (besides Wine's display-device keys)", start.ownHandles(),
                     end.ownHandles(), kObjectSlack, "");
    ProcessHandles driver;
    HandleCensus(GetCurrentProcessId(), driver);
    report_.Note(
        "soak: Wine's display-device keys, left open by its ChangeDisplaySettings: the "
        "tool's " +
        std::to_string(start.wineKeys) + " -> " + std::to_string(end.wineKeys) + " over " +
        std::to_string(catcher.displayChanges) +
        " display changes; the driver, which does not switch, holds " +
        std::to_string(driver.wineKeys));
    if (memory.Samples() * MemoryTrend::kIntervalMs >= kWorkingSetJudgedAfterMs) {
        CheckFlat<SIZE_T>(report_, "working set", start.workingSetKb, end.workingSetKb,
                          kMemorySlackKb, " kB");
    } else {
        report_.Note("soak: working set " + std::to_string(start.workingSetKb) + " -> " +
                     std::to_string(end.workingSetKb) +
                     " kB, not judged: too short after the warm-up to tell a leak from pages "
                     "touched the first time");
    }
    CheckFlat<SIZE_T>(report_, "private memory", start.privateKb, end.privateKb, kMemorySlackKb,
                      " kB");
    report_.Note(FiguresNote(start, end));
}

void Soak::Run() {
    const double seconds = SoakSeconds(), warmUp = std::min(WarmUpSeconds(), seconds);
    const unsigned seed = Seed();
    random_.seed(seed);
    report_.Note("soak: seed " + std::to_string(seed) + " (replay with PALVEX_SOAK_SEED=" +
                 std::to_string(seed) + "), " + std::to_string(static_cast<int>(seconds)) +
                 " s, warm-up " + std::to_string(static_cast<int>(warmUp)) + " s");
    if (!SetUp()) return;
    report_.Note("soak: figures when set up: " + FiguresText(Sample(query_, form_)));

    const ULONGLONG startedAt = startedAt_ = GetTickCount64();
    const ULONGLONG endAt = startedAt + static_cast<ULONGLONG>(seconds * 1000);
    // The warm-up lasts until everything has run once, at least its time and
    // at most half the soak (a short one may not see every kind of game).
    const ULONGLONG warmAt = startedAt + static_cast<ULONGLONG>(warmUp * 1000);
    const ULONGLONG warmAtLatest =
        startedAt + static_cast<ULONGLONG>(std::max(warmUp, seconds / 2) * 1000);
    ULONGLONG nextNoteAt = startedAt + 300000, nextMemoryAt = 0, objectsAt = 0;
    bool warm = false, objectsRecounted = false;
    Figures start;
    MemoryTrend memory;
    const auto warmUpOver = [&] {
        warm = true;
        start = Sample(query_, form_);
        memory.Add(start);
        nextMemoryAt = GetTickCount64() + MemoryTrend::kIntervalMs;
        objectsAt = GetTickCount64() + (endAt - std::min(endAt, GetTickCount64())) / 2;
        // scripts/soak takes its resident-memory samples at start from here on.
        report_.Note("soak: warm-up over after " +
                     std::to_string((GetTickCount64() - startedAt) / 1000) + " s" +
                     (EverythingRan() ? ", everything having run once" : ", at half the soak") +
                     "; figures at start: " + FiguresText(start));
    };
    while (!toolEnded_ && GetTickCount64() < endAt) {
        Do(Next());
        if (toolEnded_) break;
        CheckOneTool();
        const ULONGLONG now = GetTickCount64();
        if (!warm && now >= warmAt && (now >= warmAtLatest || EverythingRan())) warmUpOver();
        // Wine's caches of DCs, fonts and the message box's objects go on
        // filling for some minutes after everything has run once: the GDI and
        // USER objects are compared from halfway between the warm-up and the
        // end, where a leak of one per press or scaling change still grows.
        if (warm && !objectsRecounted && now >= objectsAt) {
            objectsRecounted = true;
            start.objectsCounted = CountToolObjects(form_, start.objects);
            report_.Note("soak: GDI and USER objects recounted after " +
                         std::to_string((now - startedAt) / 1000) + " s, halfway to the end: " +
                         (start.objectsCounted ? ToolObjectsText(start.objects) : "not counted"));
        }
        if (warm && now >= nextMemoryAt) {
            Figures sample;
            SampleMemory(query_, sample);
            memory.Add(sample);
            nextMemoryAt = now + MemoryTrend::kIntervalMs;
        }
        if (now >= nextNoteAt) {
            nextNoteAt += 300000;
            report_.Note("soak: after " + std::to_string((now - startedAt) / 1000) + " s, " +
                         std::to_string(presses_) + " presses (" + std::to_string(handled_) +
                         " handled), " + std::to_string(closed_ + killed_) + " restarts; " +
                         FiguresText(Sample(query_, form_)));
        }
        // The player's pause before the next thing.
        Idle(static_cast<DWORD>(Random(150, 1500)));
    }
    if (!warm && !toolEnded_) warmUpOver();
    Finish(start, memory);
}

}  // namespace

// Time enough for the soak, its set-up and its last action.
DWORD SoakTimeoutMs() {
    return static_cast<DWORD>(SoakSeconds() * 1000) + 120000;
}

void RunSoak(Context& context) {
    Soak soak(context);
    soak.Run();
}

}  // namespace palvex_driver
