#include "display/display_mode_switcher.h"

namespace palvex::Module1 {

void SetDisplayResolution(PlatformOperations& platform, std::int32_t width, std::int32_t height) {
    (void)platform, (void)width, (void)height;  // filled in with the F9 toggle
}

}  // namespace palvex::Module1
