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

}  // namespace palvex
