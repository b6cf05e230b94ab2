#include "display/display_mode_switcher.h"

#include <cstdint>
#include <limits>

namespace palvex::Module1 {
namespace {

// The record has room for only the low 16 bits of the colour depth: whatever a
// call writes above them is not carried on to the next call.
void KeepLowWordOfBitsPerPel() {
    displayMode.dmBitsPerPel &= 0x0000FFFF;
}

}  // namespace

// Leaves the record holding the last mode listed, then asks for the new size
// alone. Every step is guarded; nothing reaches the caller.
void SetDisplayResolution(PlatformOperations& platform, std::int32_t width, std::int32_t height) {
    auto& p = platform;
    std::int16_t modeIndex = 0;
    std::int16_t held = 0;  // keeps the previous answer when a call fails
    for (;;) {
        GuardedStep([&] {
            held = static_cast<std::int16_t>(
                p.EnumDisplaySettingsA(nullptr, std::int32_t{modeIndex}, displayMode));
        });
        KeepLowWordOfBitsPerPel();
        // The index is 16 bits wide: the last one it can name ends the list.
        if (modeIndex == std::numeric_limits<std::int16_t>::max()) break;
        ++modeIndex;
        if (held == 0) break;
    }
    GuardedStep([&] { displayMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT; });
    GuardedStep([&] { displayMode.dmPelsWidth = width; });
    GuardedStep([&] { displayMode.dmPelsHeight = height; });
    GuardedStep([&] { p.ChangeDisplaySettingsA(displayMode, 0); });
    KeepLowWordOfBitsPerPel();
}

}  // namespace palvex::Module1
