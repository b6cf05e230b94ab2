// The display-mode switcher: switches the default display to a width and height
// in pixels. Module1 owns the one record it works in, for the life of the program.
#pragma once

#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex::Module1 {

// Zero when the program starts and never reset: each switch starts from the
// record that the previous one handed to the mode change.
inline DEVMODEA displayMode{};

void SetDisplayResolution(PlatformOperations& platform, std::int32_t width, std::int32_t height);

}  // namespace palvex::Module1
