#include "game/hotkey_toggle.h"

namespace palvex {

void Timer1Tick(PlatformOperations& platform, ToolState& state) {
    (void)platform, (void)state;  // filled in with the F9 toggle
}

void Timer2Tick(PlatformOperations& platform) {
    (void)platform;
}

Boolean IsKeyDown(PlatformOperations& platform, int virtualKey) {
    (void)platform, (void)virtualKey;
    return kFalse;
}

}  // namespace palvex
