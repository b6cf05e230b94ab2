/*
 * Turns a cursor drawn as rows of symbols into the bytes of a cursor resource. The design is
 * checked first, then one pass over the pixels fills two zeroed images, and the header, palette
 * and images are appended in the order the format fixes. Numbers go out byte by byte, lowest
 * first, whatever the host's byte order.
 */
#include "platform/form/cursor_bits.h"

namespace palvex {
namespace {

void Append16(std::vector<std::uint8_t>& bits, std::uint32_t value) {
    bits.push_back(static_cast<std::uint8_t>(value));
    bits.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append32(std::vector<std::uint8_t>& bits, std::uint32_t value) {
    Append16(bits, value & 0xFFFF);
    Append16(bits, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> CursorResourceBits(const CursorDesign& design) {
    const int size = design.size;
    // Checked before the cast to an unsigned size, which would make a negative one huge. Four bits
    // a pixel can index just 16 colours.
    if (size <= 0 || size % 8 != 0 || design.palette.size() != 16) {
        throw OperationFailed("a cursor must be a multiple of 8 pixels wide with 16 colours");
    }
    const auto side = static_cast<std::size_t>(size);
    // DIB rows are padded to whole four-byte units: at size 40 a colour row takes 20 bytes and a
    // mask row 8.
    const std::size_t colourRow = (side / 2 + 3) / 4 * 4;
    const std::size_t maskRow = (side + 31) / 32 * 4;
    std::vector<std::uint8_t> colours(colourRow * side, 0);
    std::vector<std::uint8_t> mask(maskRow * side, 0);
    for (std::size_t y = 0; y < side; ++y) {
        const std::size_t bottomUp = side - 1 - y;
        const std::string_view row = y < design.rows.size() ? design.rows[y] : std::string_view{};
        for (std::size_t x = 0; x < side; ++x) {
            // Missing rows and short rows read as spaces.
            const char symbol = x < row.size() ? row[x] : ' ';
            int index = -1;
            for (const CursorDesign::Symbol& s : design.symbols) {
                // The last match wins; a symbol without one leaves -1, which means transparent.
                if (s.symbol == symbol) index = s.paletteIndex;
            }
            if (index < 0) {
                mask[bottomUp * maskRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                // The left pixel of a pair takes the high four bits: x = 5 goes to the low half of
                // byte 2.
                colours[bottomUp * colourRow + x / 2] |=
                    static_cast<std::uint8_t>((index & 0x0F) << (x % 2 == 0 ? 4 : 0));
            }
        }
    }
    std::vector<std::uint8_t> bits;
    Append16(bits, static_cast<std::uint32_t>(design.hotspotX));
    Append16(bits, static_cast<std::uint32_t>(design.hotspotY));
    // BITMAPINFOHEADER
    Append32(bits, 40);
    Append32(bits, static_cast<std::uint32_t>(size));
    // The height counts the colour image and the mask together.
    Append32(bits, static_cast<std::uint32_t>(2 * size));
    Append16(bits, 1);  // planes
    Append16(bits, 4);  // bits a pixel
    Append32(bits, 0);  // BI_RGB
    Append32(bits, static_cast<std::uint32_t>(colours.size() + mask.size()));
    Append32(bits, 0);
    Append32(bits, 0);
    Append32(bits, 16);  // colours used
    Append32(bits, 0);
    for (const Rgb& colour : design.palette) {
        bits.insert(bits.end(), {colour.blue, colour.green, colour.red, 0});
    }
    bits.insert(bits.end(), colours.begin(), colours.end());
    bits.insert(bits.end(), mask.begin(), mask.end());
    return bits;
}

}  // namespace palvex
