// The events the window framework raises on Form1. The Windows layer and the
// test fake both deliver them, one at a time, on the window's one thread.
#pragma once

#include "platform/platform_operations.h"

namespace palvex {

class FormEvents {
public:
    virtual void OnLoad() = 0;
    virtual void OnResize() = 0;
    virtual void OnCloseRequest(bool& cancel) = 0;
    virtual void OnClick(ControlId control) = 0;
    virtual void OnTimer(TimerId timer) = 0;
    // The window was laid out again at another DPI (a monitor of another
    // scaling): its twips per pixel and its size in twips may have changed.
    virtual void OnDpiChanged() {}

protected:
    ~FormEvents() = default;
};

}  // namespace palvex
