/*
 * Changes the DPI that the tool believes in and reads back what happened, from outside its
 * process. DpiHooks loads a DLL and hooks the tool's window thread with it; after that, requests
 * go in as posted registered messages and answers come back as numbers in window properties, read
 * through HookNumber. The waiting functions note a counter or serial, post, then poll until the
 * property moves, so the hooks must be installed before a request can be answered. The size
 * functions need no hook: they lay out the form's design at a DPI and add the window frame.
 */
#include "tests/wine/dpi_support.h"

#include "app/form1_design.h"
#include "platform/form/form_layout.h"

namespace palvex_driver {
namespace {

// Rectangles do not depend on how wide a text is.
class NoMeasure final : public palvex::TextMeasure {
public:
    int Width(const palvex::FontDesign&, std::u16string_view text) override {
        return static_cast<int>(text.size());
    }
    int LineHeight(const palvex::FontDesign&) override { return 1; }
};

// Gives null when the DLL did not load, the export is missing or Windows refuses the hook, so the
// caller has one result to test.
HHOOK Hook(HMODULE module, const char* name, int kind, DWORD thread) {
    const auto proc =
        module
            ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
            : nullptr;
    return proc ? SetWindowsHookExW(kind, proc, module, thread) : nullptr;
}

}  // namespace

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

SIZE ClientSize(int dpi) {
    NoMeasure measure;
    const palvex::FormLayout layout(palvex::Form1Design(), {dpi, dpi}, measure);
    return {layout.ClientWidth(), layout.ClientHeight()};
}

SIZE OuterSize(HWND form, int dpi) {
    const SIZE client = ClientSize(dpi);
    RECT outer{0, 0, client.cx, client.cy};
    // The rectangle grows outwards from (0, 0), so left and top turn negative and the size is a
    // difference: a 300 x 200 client area with 4 pixel borders and a 20 pixel caption becomes (-4,
    // -24, 304, 204), that is 308 x 228. WS_MINIMIZE is masked out so that a minimized form gives
    // the size of its restored frame.
    AdjustWindowRectEx(&outer,
                       static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE)) & ~DWORD{WS_MINIMIZE},
                       FALSE, static_cast<DWORD>(GetWindowLongW(form, GWL_EXSTYLE)));
    return {outer.right - outer.left, outer.bottom - outer.top};
}

int HookNumber(HWND form, const wchar_t* name) {
    // GetPropW gives null for a property that is not set, so a number never left reads as 0.
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(form, name)));
}

int ToldDpi(HWND form, int screenDpi) {
    const int told = HookNumber(form, L"PalvexTest_Dpi");
    // 0 means that no DPI has been told yet.
    return told ? told : screenDpi;
}

std::string HookCounts(HWND form) {
    return "WM_DISPLAYCHANGE reached the tool window " +
           std::to_string(HookNumber(form, L"PalvexTest_DisplayChanges")) + " times, " +
           std::to_string(HookNumber(form, L"PalvexTest_OwnDisplayChanges")) +
           " of them from its own thread; WM_DPICHANGED sent " +
           std::to_string(HookNumber(form, L"PalvexTest_DisplayDpiChanges")) + " times, " +
           std::to_string(HookNumber(form, L"PalvexTest_DisplayDpiChangesInTick")) +
           " inside a Timer1 tick, " +
           std::to_string(HookNumber(form, L"PalvexTest_DisplayDpiChangesOwnInTick")) +
           " at a switch of the tool's own in its tick, " +
           std::to_string(HookNumber(form, L"PalvexTest_DisplayDpiChangesIconic")) +
           " while minimized";
}

void PostDpiRequestScaled(HWND form, int dpi, int dx, int dy) {
    // The DPI fills both words, as in WM_DPICHANGED's own wParam. The offsets are cut to 16 bits,
    // so -5 travels as 0xFFFB and has to be read back as a signed short.
    PostMessageW(form, RegisterWindowMessageW(L"PalvexTest_ChangeDpiScaled"), MAKEWPARAM(dpi, dpi),
                 MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

bool PostDpiChangeScaled(HWND form, int dpi, int dx, int dy) {
    // Read before posting: a count read afterwards could already include this change, and the wait
    // for a higher one would run out. A rise of the count ends the wait, whichever change caused
    // it.
    const int handled = HookNumber(form, L"PalvexTest_DpiHandled");
    PostDpiRequestScaled(form, dpi, dx, dy);
    return PollUntil([&] { return HookNumber(form, L"PalvexTest_DpiHandled") > handled; }, 5000);
}

bool ChangeDpiScaled(Report& report, HWND form, int dpi, int dx, int dy, const std::string& when) {
    return report.Check(
        PostDpiChangeScaled(form, dpi, dx, dy),
        "the tool handles a WM_DPICHANGED to " + std::to_string(dpi) + " dpi" + when,
        "it has not returned within 5 s");
}

// The display hook counts a change of its own before it sends it, and
// counts it as handled after; read in this order, the difference is never
// more than the requests handled (for a moment one less).
int RequestedDpiChangesHandled(HWND form) {
    const int handled = HookNumber(form, L"PalvexTest_DpiHandled");
    return handled - HookNumber(form, L"PalvexTest_DisplayDpiChanges");
}

bool CountToolObjects(HWND form, ToolObjects& objects) {
    // One above the last answered serial, so that an earlier answer still in the properties cannot
    // pass for this one.
    const int serial = HookNumber(form, L"PalvexTest_ObjectsSerial") + 1;
    PostMessageW(form, RegisterWindowMessageW(L"PalvexTest_CountObjects"),
                 static_cast<WPARAM>(serial), 0);
    if (!PollUntil([&] { return HookNumber(form, L"PalvexTest_ObjectsSerial") == serial; }, 5000)) {
        return false;
    }
    // Read after the serial has matched; before that the numbers could belong to an earlier
    // request.
    objects.gdi = HookNumber(form, L"PalvexTest_GdiObjects");
    objects.dcs = HookNumber(form, L"PalvexTest_GdiDcs");
    objects.fonts = HookNumber(form, L"PalvexTest_GdiFonts");
    objects.user = HookNumber(form, L"PalvexTest_UserObjects");
    objects.windows = HookNumber(form, L"PalvexTest_UserWindows");
    objects.menus = HookNumber(form, L"PalvexTest_UserMenus");
    objects.cursors = HookNumber(form, L"PalvexTest_UserCursors");
    // A running tool with a window holds objects of both kinds, so a 0 means that the count
    // failed.
    return objects.gdi > 0 && objects.user > 0;
}

std::string ToolObjectsText(const ToolObjects& o) {
    return "GDI " + std::to_string(o.gdi) + " (" + std::to_string(o.dcs) + " DCs, " +
           std::to_string(o.fonts) + " fonts), USER " + std::to_string(o.user) + " (" +
           std::to_string(o.windows) + " windows, " + std::to_string(o.menus) + " menus, " +
           std::to_string(o.cursors) + " cursors and icons)";
}

void CheckObjectsFlat(Report& report, const ToolObjects& start, const ToolObjects& end, int slack,
                      const std::string& over) {
    const std::string detail = "from " + ToolObjectsText(start) + " to " + ToolObjectsText(end);
    const std::string most = " (at most " + std::to_string(slack) + " more)";
    report.Note("the tool's objects" + over + ": " + detail);
    // Only growth fails: from 40 with a slack of 3, 43 passes and 44 does not, and a drop passes.
    // Both checks run, whatever the first one gives.
    report.Check(end.gdi <= start.gdi + slack, "the tool's GDI objects flat" + over + most, detail);
    report.Check(end.user <= start.user + slack, "the tool's USER objects flat" + over + most,
                 detail);
}

DpiHooks::~DpiHooks() {
    for (HHOOK hook : {requests_, display_}) {
        if (hook) UnhookWindowsHookEx(hook);
    }
}

bool DpiHooks::Install(Report& report, const Context& context, HWND form, bool displaySwitches) {
    const std::wstring path = context.exePath.substr(0, context.exePath.rfind(L'\\')) +
                              L"\\tests\\wine\\palvex_dpi_hook.dll";
    // A hook in another process's thread needs its procedure in a DLL, which Windows loads into
    // that process. The path is built from the tool's folder: C:\t\PalvexCF.exe gives
    // C:\t\tests\wine\palvex_dpi_hook.dll.
    const HMODULE module = LoadLibraryW(path.c_str());
    const DWORD thread = WindowThreadId(form);
    requests_ = Hook(module, "PalvexDpiHook", WH_GETMESSAGE, thread);
    // Tried only once the first hook is in place; without that one the check below fails anyway.
    if (displaySwitches && requests_) {
        display_ = Hook(module, "PalvexDisplayDpiHook", WH_CALLWNDPROCRET, thread);
    }
    return report.Check(
        requests_ && (display_ || !displaySwitches),
        std::string("the tests' DPI hooks in the tool's thread") +
            (displaySwitches ? ", also at display switches" : ""),
        "could not hook with " + Narrow(path) + " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace palvex_driver
