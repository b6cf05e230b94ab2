// The display-mode record in the 124-byte form of Win32's DEVMODEA: the fields
// up to and including dmDisplayFrequency. Declared here so that the logic needs
// no system header; the offsets are the ones the operating system reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace palvex {

// Bits of dmFields; the Windows layer checks them against <windows.h>.
inline constexpr std::int32_t kDmPelsWidth = 0x00080000;   // DM_PELSWIDTH
// The two bits are distinct, so the switcher can join them into one mask, 0x00180000.
inline constexpr std::int32_t kDmPelsHeight = 0x00100000;  // DM_PELSHEIGHT

// Member order and widths are the layout: under natural alignment the members follow one another
// without padding, so moving, widening or inserting one shifts what the system reads after it.
struct DEVMODEA {
    char dmDeviceName[32];
    std::int16_t dmSpecVersion;
    std::int16_t dmDriverVersion;
    std::int16_t dmSize;
    std::int16_t dmDriverExtra;
    // Tells a mode change which members to take. The switcher sets the width and height bits
    // alone, so values left from the last listed mode are not part of its request.
    std::int32_t dmFields;
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    char dmFormName[32];
    std::int16_t dmLogPixels;
    // The switcher clears the upper half after its calls on the record: 0x00010020 would become
    // 0x20.
    std::int32_t dmBitsPerPel;
    std::int32_t dmPelsWidth;
    std::int32_t dmPelsHeight;
    std::int32_t dmDisplayFlags;
    std::int32_t dmDisplayFrequency;
};

// The size catches an added member but not two of equal width swapped; the offsets catch those.
static_assert(sizeof(DEVMODEA) == 124);
static_assert(offsetof(DEVMODEA, dmDeviceName) == 0x00);
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 0x20);
static_assert(offsetof(DEVMODEA, dmDriverVersion) == 0x22);
static_assert(offsetof(DEVMODEA, dmSize) == 0x24);
static_assert(offsetof(DEVMODEA, dmDriverExtra) == 0x26);
static_assert(offsetof(DEVMODEA, dmFields) == 0x28);
static_assert(offsetof(DEVMODEA, dmOrientation) == 0x2C);
static_assert(offsetof(DEVMODEA, dmPaperSize) == 0x2E);
static_assert(offsetof(DEVMODEA, dmPaperLength) == 0x30);
static_assert(offsetof(DEVMODEA, dmPaperWidth) == 0x32);
static_assert(offsetof(DEVMODEA, dmScale) == 0x34);
static_assert(offsetof(DEVMODEA, dmCopies) == 0x36);
static_assert(offsetof(DEVMODEA, dmDefaultSource) == 0x38);
static_assert(offsetof(DEVMODEA, dmPrintQuality) == 0x3A);
static_assert(offsetof(DEVMODEA, dmColor) == 0x3C);
static_assert(offsetof(DEVMODEA, dmDuplex) == 0x3E);
static_assert(offsetof(DEVMODEA, dmYResolution) == 0x40);
static_assert(offsetof(DEVMODEA, dmTTOption) == 0x42);
static_assert(offsetof(DEVMODEA, dmCollate) == 0x44);
// A char array needs no alignment, so it starts right after dmCollate, at 0x44 + 2, and its 32
// bytes end at 0x66. The 16-bit dmLogPixels then brings dmBitsPerPel to 0x68, a multiple of four,
// without a gap.
static_assert(offsetof(DEVMODEA, dmFormName) == 0x46);
static_assert(offsetof(DEVMODEA, dmLogPixels) == 0x66);
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 0x68);
static_assert(offsetof(DEVMODEA, dmPelsWidth) == 0x6C);
static_assert(offsetof(DEVMODEA, dmPelsHeight) == 0x70);
static_assert(offsetof(DEVMODEA, dmDisplayFlags) == 0x74);
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 0x78);

}  // namespace palvex
