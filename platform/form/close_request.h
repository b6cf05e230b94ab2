// Where a request to close the window goes, decided without Windows: the
// Windows layer reads the form's state, then does what the route says.
#pragma once

namespace palvex {

enum class CloseRoute {
    // Form1 decides: it asks its question, or cancels a request that comes
    // while its question is open. The window ends unless Form1 cancelled.
    AskForm,
    // The form is in its keyboard menu mode (Alt pressed and released): the
    // question asked inside the menu's loop would not get the mouse for its
    // buttons. The menu ends, and the request comes again once its loop has
    // returned.
    EndMenuAndAskAgain,
    // The window is still being built: there is no Form1 to ask yet, and the
    // window ends.
    EndNow,
};

struct CloseRequestState {
    bool whole = false;       // every control exists: Form1 gets events
    bool inMenuMode = false;  // the form's thread is in a menu's loop
};

inline CloseRoute RouteCloseRequest(CloseRequestState form) {
    if (form.inMenuMode) return CloseRoute::EndMenuAndAskAgain;
    return form.whole ? CloseRoute::AskForm : CloseRoute::EndNow;
}

// How a close request ends once its route is taken. A log-off asks each
// top-level window whether the session may end (WM_QUERYENDSESSION) and waits
// for its answer, and one asked inside a menu's loop cannot wait there for the
// menu to end. So the form lets the session go on at once, and the session's
// own window, on a thread of its own, answers for the tool: it posts the form
// a close request, which takes the route above as any other does, and keeps
// the log-off waiting for the outcome: asked again later, it waits on;
// cancelled, the session stays; the process ending lets it go on.
enum class CloseOutcome {
    AskedAgainLater,  // the request comes again once the menu has ended
    Cancelled,        // Form1 cancelled: No, or its question was already open
    Ends,             // the process ends
};

inline CloseOutcome OutcomeOf(CloseRoute route, bool cancelled) {
    switch (route) {
        case CloseRoute::EndMenuAndAskAgain:
            return CloseOutcome::AskedAgainLater;
        case CloseRoute::AskForm:
            return cancelled ? CloseOutcome::Cancelled : CloseOutcome::Ends;
        case CloseRoute::EndNow:
            break;
    }
    return CloseOutcome::Ends;
}

}  // namespace palvex
