// Form1 looking after itself: the size lock, the centring, the close question,
// the minimize button and the website link.
#include "app/tool_window.h"

namespace palvex {

void Form1::LockSize() {}  // filled in with the window behaviour

void Form1::AskBeforeClosing(bool& cancel) {
    cancel = false;
}

void Form1::Minimize() {}

void Form1::OpenWebsite() {}

void Form1::Centre() {}

}  // namespace palvex
