#include "display/display_mode_switcher.h"

#include <cstdint>
#include <limits>

namespace palvex {

void Module1::SetDisplayResolution(PlatformOperations& platform, std::int32_t width,
                                   std::int32_t height) {
    auto& p = platform;
    auto& mode = displayMode_;
    // The record has room for only the low 16 bits of the colour depth: whatever
    // a call writes above them is not carried on to the next call.
    const auto keepLowWordOfBitsPerPel = [&] { mode.dmBitsPerPel &= 0x0000FFFF; };

    std::int16_t modeIndex = 0;
    std::int16_t held = 0;  // keeps the previous answer when a call fails
    for (;;) {
        GuardedStep([&] {
            held = static_cast<std::int16_t>(
                p.EnumDisplaySettingsA(nullptr, std::int32_t{modeIndex}, mode));
        });
        keepLowWordOfBitsPerPel();
        // The index is 16 bits wide: the last one it can name ends the list.
        if (modeIndex == std::numeric_limits<std::int16_t>::max()) break;
        ++modeIndex;
        if (held == 0) break;
    }
    mode.dmFields = kDmPelsWidth | kDmPelsHeight;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    GuardedStep([&] { p.ChangeDisplaySettingsA(mode, 0); });
    keepLowWordOfBitsPerPel();
}

}  // namespace palvex
