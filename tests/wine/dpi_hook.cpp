// Hooks of the tests' own that Windows loads into PalvexCF.exe's process:
// WM_DPICHANGED carries a pointer to the suggested rectangle, so it must be
// sent from inside the tool's process. Both hooks share the DPI that the tool
// window was last told (at first the screen's), and leave what they did in
// properties of the tool window, which the driver reads (the kProp* names).
//
// PalvexDpiHook (WH_GETMESSAGE) turns a message that the driver posts to the
// tool window into WM_DPICHANGED, wParam as WM_DPICHANGED's (the new DPI in
// both words):
//   PalvexTest_ChangeDpi        lParam the suggested outer width and height,
//                               at the window's present top-left corner;
//   PalvexTest_ChangeDpiScaled  the window's present rectangle scaled by the
//                               new DPI over the old, as Windows suggests it,
//                               its top-left corner moved by lParam's signed
//                               words (x, y).
// It also notes which message the thread took from its queue last, so that
// the other hook can tell whether a message comes inside a Timer1 tick.
//
// PalvexDisplayDpiHook (WH_CALLWNDPROCRET) stands for what Windows does on a
// laptop at 150 % scaling: each display-mode change makes it compute the
// monitor's effective DPI again (800 x 600 allows only 100 %, the desktop's
// larger mode 150 %), and when that differs from the window's, it sends a
// per-monitor aware window WM_DPICHANGED with the window's present rectangle
// scaled by the new DPI over the old, from inside the call that changed the
// mode. Under Wine a mode change reaches each top-level window as
// WM_DISPLAYCHANGE (sent to the windows of the thread that changed the mode
// from inside its ChangeDisplaySettings call), and this hook sends
// WM_DPICHANGED once the tool window has handled it. It also answers the
// message PalvexTest_NotePlacement, which the driver sends: for another
// process's window, Wine's GetWindowPlacement answers SW_SHOWNORMAL and the
// present rectangle, so this hook reads the window's placement where it lives
// and leaves it in kPropPlacement*, the request's wParam last.
//
// PalvexTest_WatchStarts, posted to the tool window, makes PalvexDpiHook put
// a recorder in the exe's import of CreateProcessW: each program that the
// tool starts from then on is noted, its file and its command line as global
// atoms whose numbers it leaves in kPropStartedProgram and
// kPropStartedCommandLine, before the call goes on to Windows'. A process
// that Windows has started cannot always be read from the driver: a 32-bit
// process of Wine has no way into a 64-bit one's memory.
//
// PalvexTest_CountObjects, posted to the tool window, makes PalvexDpiHook
// count the GDI and USER objects that the tool's process holds (Wine's
// GetGuiResources answers 0 for every process) and leave the counts in
// kPropGdi* and kPropUser*, the request's wParam last (see CountObjects).
#include <windows.h>
// After windows.h, which it needs:
#include <tlhelp32.h>

#include "tests/wine/import_slot.h"

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
constexpr UINT_PTR kTimer1 = 1;       // the tool's F9 poll

// The DPI that the tool window was last told; the screen's before any.
constexpr wchar_t kPropDpi[] = L"PalvexTest_Dpi";
// WM_DPICHANGED messages that the tool window has handled, from either hook.
constexpr wchar_t kPropDpiHandled[] = L"PalvexTest_DpiHandled";
// WM_DISPLAYCHANGE messages that reached the tool window, and of those, the
// ones sent by its own thread (from inside its ChangeDisplaySettings call).
constexpr wchar_t kPropDisplayChanges[] = L"PalvexTest_DisplayChanges";
constexpr wchar_t kPropOwnDisplayChanges[] = L"PalvexTest_OwnDisplayChanges";
// WM_DPICHANGED sent on a display change; of those, the ones that came while
// the thread was in a Timer1 tick, the ones at a display change of its own in
// that tick, and the ones while the window was minimized.
constexpr wchar_t kPropDpiChanges[] = L"PalvexTest_DisplayDpiChanges";
constexpr wchar_t kPropDpiChangesInTick[] = L"PalvexTest_DisplayDpiChangesInTick";
constexpr wchar_t kPropDpiChangesOwnInTick[] = L"PalvexTest_DisplayDpiChangesOwnInTick";
constexpr wchar_t kPropDpiChangesIconic[] = L"PalvexTest_DisplayDpiChangesIconic";

// GetWindowPlacement's showCmd and rcNormalPosition, then the request's
// wParam: Wine may answer the driver's SendMessage before this hook runs.
constexpr wchar_t kPropPlacementShow[] = L"PalvexTest_PlacementShow";
constexpr wchar_t kPropPlacementLeft[] = L"PalvexTest_PlacementLeft";
constexpr wchar_t kPropPlacementTop[] = L"PalvexTest_PlacementTop";
constexpr wchar_t kPropPlacementWidth[] = L"PalvexTest_PlacementWidth";
constexpr wchar_t kPropPlacementHeight[] = L"PalvexTest_PlacementHeight";
constexpr wchar_t kPropPlacementSerial[] = L"PalvexTest_PlacementSerial";

// The starts noted (PalvexTest_WatchStarts): 1 once the recorder is in place,
// then the atoms of the last start's program and command line ("" for none).
constexpr wchar_t kPropWatchingStarts[] = L"PalvexTest_WatchingStarts";
constexpr wchar_t kPropStartedProgram[] = L"PalvexTest_StartedProgram";
constexpr wchar_t kPropStartedCommandLine[] = L"PalvexTest_StartedCommandLine";
// The game-window watcher's ticks (Timer4 and Timer5) that the tool window's
// thread has taken from its queue: the driver waits for one after a game
// window comes up, by which the watcher has looked for it.
constexpr wchar_t kPropWatcherTicks[] = L"PalvexTest_WatcherTicks";
constexpr UINT_PTR kTimer4 = 4, kTimer5 = 5;
// When the tool window was last minimized (WM_SIZE, SIZE_MINIMIZED): the
// message that its thread had taken from its queue last, that message's
// wParam, and 1 when the WM_SIZE was sent from another thread. Who minimized
// it, for a soak's failure.
constexpr wchar_t kPropMinimizedIn[] = L"PalvexTest_MinimizedIn";
constexpr wchar_t kPropMinimizedInWParam[] = L"PalvexTest_MinimizedInWParam";
constexpr wchar_t kPropMinimizedFromOutside[] = L"PalvexTest_MinimizedFromOutside";
// The same for the WM_SIZE that last brought it back from its icon.
constexpr wchar_t kPropRestoredIn[] = L"PalvexTest_RestoredIn";
constexpr wchar_t kPropRestoredInWParam[] = L"PalvexTest_RestoredInWParam";
constexpr wchar_t kPropRestoredFromOutside[] = L"PalvexTest_RestoredFromOutside";
bool toolIconic = false;  // as its last WM_SIZE left it
// The last move of the tool window while it was minimized (its icon): where
// to, packed as MAKELONG(x, y), and the message its thread had taken last;
// and where its icon was when it was last minimized.
constexpr wchar_t kPropIconAt[] = L"PalvexTest_IconAt";
constexpr UINT kSwpStateChanged = 0x8000;  // SWP_STATECHANGED, which mingw's headers lack
constexpr wchar_t kPropIconMovedTo[] = L"PalvexTest_IconMovedTo";
constexpr wchar_t kPropIconMovedIn[] = L"PalvexTest_IconMovedIn";
constexpr wchar_t kPropIconMovedInWParam[] = L"PalvexTest_IconMovedInWParam";
constexpr wchar_t kPropIconMovedFromOutside[] = L"PalvexTest_IconMovedFromOutside";

int currentDpi = 0;
// The last message the thread removed from its queue.
HWND lastWindow = nullptr;
UINT lastMessage = 0;
WPARAM lastWParam = 0;

int CurrentDpi() {
    if (currentDpi == 0) {
        const HDC screen = GetDC(nullptr);
        currentDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return currentDpi;
}

void Count(HWND window, const wchar_t* name) {
    const auto count = reinterpret_cast<UINT_PTR>(GetPropW(window, name));
    SetPropW(window, name, reinterpret_cast<HANDLE>(count + 1));
}

void SetNumber(HWND window, const wchar_t* name, int value) {
    SetPropW(window, name, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)));
}

void NotePlacement(HWND window, int serial) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) placement.showCmd = 0xFFFF;
    const RECT& normal = placement.rcNormalPosition;
    SetNumber(window, kPropPlacementShow, static_cast<int>(placement.showCmd));
    SetNumber(window, kPropPlacementLeft, normal.left);
    SetNumber(window, kPropPlacementTop, normal.top);
    SetNumber(window, kPropPlacementWidth, normal.right - normal.left);
    SetNumber(window, kPropPlacementHeight, normal.bottom - normal.top);
    SetNumber(window, kPropPlacementSerial, serial);
}

void SendDpiChanged(HWND window, int dpi, RECT suggested) {
    currentDpi = dpi;
    SetNumber(window, kPropDpi, dpi);
    SendMessageW(window, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Count(window, kPropDpiHandled);
}

// The window's rectangle scaled by dpi over the DPI it was last told, at its
// top-left corner moved by (dx, dy).
RECT ScaledRect(HWND window, int dpi, int dx, int dy) {
    RECT outer{};
    GetWindowRect(window, &outer);
    const int old = CurrentDpi();
    const int left = outer.left + dx, top = outer.top + dy;
    return {left, top, left + MulDiv(outer.right - outer.left, dpi, old),
            top + MulDiv(outer.bottom - outer.top, dpi, old)};
}

using CreateProcessWFunction = decltype(&CreateProcessW);
CreateProcessWFunction windowsCreateProcessW = nullptr;
HWND watchedWindow = nullptr;

void NoteAtom(const wchar_t* name, const wchar_t* text) {
    SetPropW(watchedWindow, name,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomW(text ? text : L""))));
}

BOOL WINAPI NotingCreateProcessW(LPCWSTR program, LPWSTR commandLine,
                                 LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                 DWORD flags, LPVOID environment, LPCWSTR folder,
                                 LPSTARTUPINFOW startup, LPPROCESS_INFORMATION started) {
    NoteAtom(kPropStartedProgram, program);
    NoteAtom(kPropStartedCommandLine, commandLine);
    return windowsCreateProcessW(program, commandLine, processAttributes, threadAttributes,
                                 inheritHandles, flags, environment, folder, startup, started);
}

// Points the exe's import of CreateProcessW at the recorder.
bool WatchStarts(HWND window) {
    watchedWindow = window;
    windowsCreateProcessW = reinterpret_cast<CreateProcessWFunction>(palvex_driver::RedirectImport(
        "kernel32.dll", "CreateProcessW", reinterpret_cast<void*>(&NotingCreateProcessW)));
    if (!windowsCreateProcessW) watchedWindow = nullptr;
    return windowsCreateProcessW != nullptr;
}

bool IsToolWindow(HWND window) {
    wchar_t name[32] = {};
    return GetClassNameW(window, name, 32) && lstrcmpW(name, L"PalvexCF_Form1") == 0;
}

// ---------------------------------------------------------------------------
// The process's live GDI and USER objects, counted where they live

// GDI objects: all, and of them the device contexts and the fonts. USER
// objects: all, and of them the windows, the menus and the cursors and icons.
// The request's wParam last.
constexpr wchar_t kPropGdiObjects[] = L"PalvexTest_GdiObjects";
constexpr wchar_t kPropGdiDcs[] = L"PalvexTest_GdiDcs";
constexpr wchar_t kPropGdiFonts[] = L"PalvexTest_GdiFonts";
constexpr wchar_t kPropUserObjects[] = L"PalvexTest_UserObjects";
constexpr wchar_t kPropUserWindows[] = L"PalvexTest_UserWindows";
constexpr wchar_t kPropUserMenus[] = L"PalvexTest_UserMenus";
constexpr wchar_t kPropUserCursors[] = L"PalvexTest_UserCursors";
constexpr wchar_t kPropObjectsSerial[] = L"PalvexTest_ObjectsSerial";

struct GdiCount {
    int all = 0, dcs = 0, fonts = 0;
};

// Wine keeps the process's GDI objects in a table of its own, a handle being
// its slot (the low word) and the slot's generation (the high word), and takes
// a handle of generation 0 for whatever the slot holds: every slot is asked
// GetObjectType, stock objects and the cached DCs of windows included.
GdiCount CountGdiObjects() {
    GdiCount count;
    for (UINT_PTR slot = 1; slot <= 0xFFFF; ++slot) {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(slot));
        if (type == 0) continue;
        ++count.all;
        if (type == OBJ_DC || type == OBJ_MEMDC) ++count.dcs;
        if (type == OBJ_FONT) ++count.fonts;
    }
    return count;
}

struct UserCount {
    int windows = 0, menus = 0, cursors = 0;
    int all() const { return windows + menus + cursors; }
};

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK CountWindowAndChildren(HWND window, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    EnumChildWindows(window, CountWindow, counter);
    return TRUE;
}

// The windows of every thread of the process, top-level and child.
int CountWindows() {
    int count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            EnumThreadWindows(entry.th32ThreadID, CountWindowAndChildren,
                              reinterpret_cast<LPARAM>(&count));
        }
    }
    CloseHandle(snapshot);
    return count;
}

// Wine keeps the process's own USER objects in a table in the process, a
// handle being 0x20 plus twice its slot (the low word) and its generation
// (the high word), and takes generation 0 for whatever the slot holds, as
// for GDI: each slot is asked whether it holds a menu (GetMenuInfo) or a
// cursor or icon (GetCursorFrameInfo, which user32 exports under no header),
// neither of which asks the server about a slot the process does not own.
UserCount CountUserObjects() {
    using FrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
    static const auto frameInfo = reinterpret_cast<FrameInfo>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    UserCount count;
    count.windows = CountWindows();
    for (UINT_PTR handle = 0x20; handle <= 0xFFEE; handle += 2) {
        MENUINFO menu{};
        menu.cbSize = sizeof menu;
        if (GetMenuInfo(reinterpret_cast<HMENU>(handle), &menu)) ++count.menus;
        DWORD rate = 0, steps = 0;
        if (frameInfo && frameInfo(reinterpret_cast<HCURSOR>(handle), 0, 0, &rate, &steps)) {
            ++count.cursors;
        }
    }
    if (!frameInfo || count.windows < 0) count.cursors = count.windows = -1;
    return count;
}

// -1 for a count that could not be made.
void CountObjects(HWND window, int serial) {
    const GdiCount gdi = CountGdiObjects();
    const UserCount user = CountUserObjects();
    SetNumber(window, kPropGdiObjects, gdi.all);
    SetNumber(window, kPropGdiDcs, gdi.dcs);
    SetNumber(window, kPropGdiFonts, gdi.fonts);
    SetNumber(window, kPropUserObjects, user.windows < 0 ? -1 : user.all());
    SetNumber(window, kPropUserWindows, user.windows);
    SetNumber(window, kPropUserMenus, user.menus);
    SetNumber(window, kPropUserCursors, user.cursors);
    SetNumber(window, kPropObjectsSerial, serial);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PalvexDpiHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG& message = *reinterpret_cast<MSG*>(lParam);
        lastWindow = message.hwnd;
        lastMessage = message.message;
        lastWParam = message.wParam;
        if (message.message == WM_TIMER &&
            (message.wParam == kTimer4 || message.wParam == kTimer5) &&
            IsToolWindow(message.hwnd)) {
            Count(message.hwnd, kPropWatcherTicks);
        }
        if (message.hwnd && message.message == RegisterWindowMessageW(L"PalvexTest_ChangeDpi")) {
            RECT outer{};
            GetWindowRect(message.hwnd, &outer);
            SendDpiChanged(message.hwnd, LOWORD(message.wParam),
                           {outer.left, outer.top, outer.left + LOWORD(message.lParam),
                            outer.top + HIWORD(message.lParam)});
            message.message = WM_NULL;
        } else if (message.hwnd &&
                   message.message == RegisterWindowMessageW(L"PalvexTest_ChangeDpiScaled")) {
            const int dpi = LOWORD(message.wParam);
            SendDpiChanged(message.hwnd, dpi,
                           ScaledRect(message.hwnd, dpi, static_cast<SHORT>(LOWORD(message.lParam)),
                                      static_cast<SHORT>(HIWORD(message.lParam))));
            message.message = WM_NULL;
        } else if (message.hwnd &&
                   message.message == RegisterWindowMessageW(L"PalvexTest_CountObjects")) {
            CountObjects(message.hwnd, static_cast<int>(message.wParam));
            message.message = WM_NULL;
        } else if (message.hwnd &&
                   message.message == RegisterWindowMessageW(L"PalvexTest_WatchStarts")) {
            if (watchedWindow || WatchStarts(message.hwnd)) {
                SetNumber(message.hwnd, kPropWatchingStarts, 1);
            }
            message.message = WM_NULL;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PalvexDisplayDpiHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const CWPRETSTRUCT& call = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (call.message == RegisterWindowMessageW(L"PalvexTest_NotePlacement") &&
            IsToolWindow(call.hwnd)) {
            NotePlacement(call.hwnd, static_cast<int>(call.wParam));
        }
        if (call.message == WM_WINDOWPOSCHANGED && IsToolWindow(call.hwnd) && IsIconic(call.hwnd)) {
            const auto& pos = *reinterpret_cast<const WINDOWPOS*>(call.lParam);
            // Not the move into the icon's place that minimizing makes.
            if (!(pos.flags & SWP_NOMOVE) && !(pos.flags & kSwpStateChanged)) {
                SetNumber(call.hwnd, kPropIconMovedTo, static_cast<int>(MAKELONG(pos.x, pos.y)));
                SetNumber(call.hwnd, kPropIconMovedIn, static_cast<int>(lastMessage));
                SetNumber(call.hwnd, kPropIconMovedInWParam, static_cast<int>(lastWParam));
                SetNumber(call.hwnd, kPropIconMovedFromOutside,
                          InSendMessageEx(nullptr) == ISMEX_NOSEND ? 0 : 1);
            }
        }
        if (call.message == WM_SIZE && IsToolWindow(call.hwnd) &&
            (call.wParam == SIZE_MINIMIZED) != toolIconic) {
            toolIconic = call.wParam == SIZE_MINIMIZED;
            if (toolIconic) {
                RECT icon{};
                GetWindowRect(call.hwnd, &icon);
                SetNumber(call.hwnd, kPropIconAt, static_cast<int>(MAKELONG(icon.left, icon.top)));
            }
            SetNumber(call.hwnd, toolIconic ? kPropMinimizedIn : kPropRestoredIn,
                      static_cast<int>(lastMessage));
            SetNumber(call.hwnd, toolIconic ? kPropMinimizedInWParam : kPropRestoredInWParam,
                      static_cast<int>(lastWParam));
            SetNumber(call.hwnd, toolIconic ? kPropMinimizedFromOutside : kPropRestoredFromOutside,
                      InSendMessageEx(nullptr) == ISMEX_NOSEND ? 0 : 1);
        }
        if (call.message == WM_DISPLAYCHANGE && IsToolWindow(call.hwnd)) {
            // Read before anything else is sent: sent by this very thread.
            const bool own = InSendMessageEx(nullptr) == ISMEX_NOSEND;
            const bool inTick =
                lastWindow == call.hwnd && lastMessage == WM_TIMER && lastWParam == kTimer1;
            Count(call.hwnd, kPropDisplayChanges);
            if (own) Count(call.hwnd, kPropOwnDisplayChanges);
            const int width = LOWORD(call.lParam), height = HIWORD(call.lParam);
            const int dpi = width <= 800 || height <= 600 ? 96 : 144;
            if (dpi != CurrentDpi()) {
                Count(call.hwnd, kPropDpiChanges);
                if (inTick) Count(call.hwnd, kPropDpiChangesInTick);
                if (inTick && own) Count(call.hwnd, kPropDpiChangesOwnInTick);
                if (IsIconic(call.hwnd)) Count(call.hwnd, kPropDpiChangesIconic);
                SendDpiChanged(call.hwnd, dpi, ScaledRect(call.hwnd, dpi, 0, 0));
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
