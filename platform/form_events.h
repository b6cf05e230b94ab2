// The events the window framework raises on Form1. The Windows layer and the
// test fake both deliver them, one at a time, on the window's one thread.
#pragma once

#include "platform/platform_operations.h"

namespace palvex {

// The window's outer size in its normal state, in twips of the DPI it is laid
// out in: the size it has now or, while it is minimized, the size it comes
// back with when it is restored.
struct NormalSize {
    float width = 0;
    float height = 0;
};

class FormEvents {
public:
    virtual void OnLoad() = 0;
    virtual void OnResize() = 0;
    virtual void OnCloseRequest(bool& cancel) = 0;
    virtual void OnClick(ControlId control) = 0;
    virtual void OnTimer(TimerId timer) = 0;
    // The window was laid out again at another DPI (a monitor of another
    // scaling, or the scaling changed under it), in whatever state it is:
    // its twips per pixel changed, and its normal size in twips may have.
    virtual void OnDpiChanged(NormalSize normal) = 0;

protected:
    ~FormEvents() = default;
};

}  // namespace palvex
