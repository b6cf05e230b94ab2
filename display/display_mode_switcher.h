// The display-mode switcher: switches the default display to a width and height
// in pixels, working in one display-mode record of its own.
#pragma once

#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex {

// Form1 owns one Module1 for the life of the program. Its record is zero at
// start and never reset: each switch starts from the record that the previous
// one handed to the mode change.
class Module1 {
public:
    // Leaves the record holding the last mode listed, then asks for the new size
    // alone. Every step is guarded; nothing reaches the caller.
    void SetDisplayResolution(PlatformOperations& platform, std::int32_t width,
                              std::int32_t height);

    const DEVMODEA& DisplayMode() const { return displayMode_; }

private:
    DEVMODEA displayMode_{};
};

}  // namespace palvex
