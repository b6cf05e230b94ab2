// The keyboard: the focus at start, the Tab keys, the read-only text boxes and
// Enter.
#include <string>

#include "tests/wine/scenarios.h"

namespace palvex_driver {
namespace {

const char* ControlName(int id) {
    switch (id) {
        case kIdText1:
            return "Text1";
        case kIdC2:
            return "C2";
        case kIdCommand3:
            return "Command3";
        case kIdC1:
            return "C1";
        case kIdFrame1:
            return "Frame1";
        case kIdText2:
            return "Text2";
        default:
            return "?";
    }
}

// The control with this id: a child of the form, or of Frame1 for Text2.
HWND Control(HWND form, int id) {
    if (HWND direct = GetDlgItem(form, id)) return direct;
    HWND frame = GetDlgItem(form, kIdFrame1);
    return frame ? GetDlgItem(frame, id) : nullptr;
}

std::string FocusDetail(HWND form) {
    return "focus is on " + DescribeWindow(FocusOfThread(WindowThreadId(form))) + ", foreground " +
           DescribeWindow(GetForegroundWindow());
}

bool WaitForFocus(HWND form, HWND expected, DWORD timeoutMs = 5000) {
    const DWORD thread = WindowThreadId(form);
    return PollUntil([&] { return FocusOfThread(thread) == expected; }, timeoutMs);
}

// Where Tab and Shift+Tab lead in the whole tab order, round its ends too, is
// the form's own rule, tested natively (FormKeys). Here the real keys: Tab
// reaches the form through its message loop and moves the real focus, the
// disabled C2 is passed over as its window says, a key pressed in Text2 inside
// Frame1 is the form's too, and Shift is read from the keyboard's state.
void CheckTabKeys(Report& report, HWND form) {
    struct Step {
        unsigned modifiers;
        int to;
    };
    const Step steps[] = {
        {kNoModifier, kIdC1}, {kNoModifier, kIdText1}, {kNoModifier, kIdText2}, {kShift, kIdText1}};
    std::string path = "Command3";
    for (const Step& step : steps) {
        HWND expected = Control(form, step.to);
        if (!expected) {
            report.Fail("Tab and Shift+Tab", std::string("no control ") + ControlName(step.to));
            return;
        }
        const std::string key = step.modifiers == kShift ? "Shift+Tab" : "Tab";
        PressKey(VK_TAB, step.modifiers);
        if (!WaitForFocus(form, expected)) {
            report.Fail("Tab and Shift+Tab", "after " + path + ", " + key + " did not reach " +
                                                 ControlName(step.to) + ": " + FocusDetail(form));
            return;
        }
        path += " -" + key + "-> " + ControlName(step.to);
    }
    report.Pass("Tab and Shift+Tab");
}

DWORD Selection(HWND edit) {
    DWORD_PTR selection = 0;
    SendWithTimeout(edit, EM_GETSEL, 0, 0, selection);
    return static_cast<DWORD>(selection);
}

std::string SelectionText(DWORD selection) {
    return "(" + std::to_string(LOWORD(selection)) + "," + std::to_string(HIWORD(selection)) + ")";
}

// Keys reach the edit in the order sent: once the selection shows the last
// key's effect, the keys before it have been handled too.
bool WaitForSelection(HWND edit, WORD start, WORD end) {
    const DWORD expected = static_cast<DWORD>(MAKELONG(start, end));
    return PollUntil([&] { return Selection(edit) == expected; }, 5000);
}

// Clicks into a read-only text box, then types, deletes, cuts and pastes in it:
// it must take the focus, let the text be selected and copied, and keep its text.
void CheckReadOnly(Report& report, HWND form, int id) {
    const std::string name = ControlName(id);
    HWND edit = Control(form, id);
    if (!edit) {
        report.Fail(name + " refuses typing", "no control " + name);
        return;
    }
    const std::wstring original = ControlText(edit);
    const WORD length = static_cast<WORD>(original.size());

    RECT box{};
    GetWindowRect(edit, &box);
    ClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    if (!report.Check(WaitForFocus(form, edit), name + " takes the focus on a click",
                      FocusDetail(form))) {
        return;
    }

    struct Step {
        const char* what;
        void (*send)();
        WORD selectionStart, selectionEnd;  // the selection the last key of the step leaves
        bool clipboardFirst;                // puts text on the clipboard before the keys
    };
    const Step steps[] = {
        {"End", [] { PressKey(VK_END); }, length, length, false},
        {"typing ABC, Backspace, Home",
         [] {
             TypeLetters("ABC");
             PressKey(VK_BACK);
             PressKey(VK_HOME);
         },
         0, 0, false},
        {"Delete, Shift+End",
         [] {
             PressKey(VK_DELETE);
             PressKey(VK_END, kShift);
         },
         0, length, false},
        {"Ctrl+X with the text selected, Home",
         [] {
             PressKey('X', kControl);
             PressKey(VK_HOME);
         },
         0, 0, true},
        {"Ctrl+V, End",
         [] {
             PressKey('V', kControl);
             PressKey(VK_END);
         },
         length, length, true},
    };
    const std::wstring pasted = L"Zq9";
    std::string problem;
    for (const Step& step : steps) {
        if (step.clipboardFirst && !SetClipboardText(pasted)) {
            problem = "could not put text on the clipboard";
            break;
        }
        step.send();
        if (!WaitForSelection(edit, step.selectionStart, step.selectionEnd)) {
            problem = std::string("after ") + step.what + " the selection is " +
                      SelectionText(Selection(edit)) + ", expected " +
                      SelectionText(
                          static_cast<DWORD>(MAKELONG(step.selectionStart, step.selectionEnd))) +
                      "; " + FocusDetail(form);
            break;
        }
        const std::wstring now = ControlText(edit);
        if (now != original) {
            problem = std::string("after ") + step.what + " the text is \"" + Narrow(now) +
                      "\", was \"" + Narrow(original) + "\"";
            break;
        }
    }
    report.Check(problem.empty(), name + " refuses typing, deleting, cutting and pasting", problem);

    // Copying is allowed: select everything and copy it. The clipboard is
    // shared with Wine's own clipboard manager, which may hold it open for a
    // moment, so the copy is tried up to three times; the driver never opens
    // the clipboard while the tool might be copying.
    if (!SetClipboardText(pasted)) return;
    std::wstring copied;
    for (int attempt = 0; attempt < 3 && copied != original; ++attempt) {
        PressKey(VK_HOME);
        PressKey(VK_END, kShift);
        WaitForSelection(edit, 0, length);
        const DWORD sequence = GetClipboardSequenceNumber();
        PressKey('C', kControl);
        PressKey(VK_END);
        WaitForSelection(edit, length, length);
        PollUntil([&] { return GetClipboardSequenceNumber() != sequence; }, 1000);
        GetClipboardText(copied);
    }
    report.Check(
        copied == original, name + " lets its text be copied",
        "the clipboard holds \"" + Narrow(copied) + "\", the text is \"" + Narrow(original) + "\"");
}

// Enter presses the default button, Command3, from whichever control has the
// focus, a text box included (where it is the form's, the form engine's rule
// tested natively in FormKeys): what the player gets is the window minimized.
// Last, as it leaves the tool minimized.
void CheckEnter(Report& report, HWND form) {
    HWND text2 = Control(form, kIdText2);
    if (!report.Check(text2 && WaitForFocus(form, text2), "focus on Text2 before Enter",
                      FocusDetail(form))) {
        return;
    }
    PressKey(VK_RETURN);
    report.Check(WaitUntilMinimized(form, 5000),
                 "Enter in Text2 presses Command3: the window is minimized",
                 "not minimized 5 s after Enter; " + FocusDetail(form));
}

}  // namespace

void RunKeyboard(Context& context) {
    Report& report = context.report;
    ToolProcess tool;
    HWND form = StartTool(context, tool);
    if (!form) return;

    HWND command3 = Control(form, kIdCommand3);
    report.Check(command3 && WaitForFocus(form, command3, 5000), "focus on Command3 at start",
                 FocusDetail(form));

    if (!report.Check(BringToForeground(form), "tool comes to the foreground",
                      "foreground is " + DescribeWindow(GetForegroundWindow()))) {
        return;
    }
    CheckTabKeys(report, form);
    CheckReadOnly(report, form, kIdText1);
    CheckReadOnly(report, form, kIdText2);
    CheckEnter(report, form);
}

}  // namespace palvex_driver
