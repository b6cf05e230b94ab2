// Label3's hand cursor, made from Form1's design, is the image of the cursor
// that the exe carried as a resource up to 1.0.2 (tests/fixtures/hand_pointer.cur):
// 32 x 32, 16 colours with its 1-bit mask, hotspot (12, 1).
#include "platform/form/cursor_bits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/form1_design.h"

namespace palvex {
namespace {

TEST(HandCursor, IsTheImageOfTheCursorFile) {
    ASSERT_NE(Form1Design().linkCursor, nullptr);
    const std::vector<std::uint8_t> bits = CursorResourceBits(*Form1Design().linkCursor);
    std::ifstream file(PALVEX_SOURCE_DIR "/tests/fixtures/hand_pointer.cur", std::ios::binary);
    const std::vector<std::uint8_t> cur{std::istreambuf_iterator<char>(file), {}};
    // The file: a 6-byte header, one 16-byte entry (with the hotspot), then the image.
    ASSERT_EQ(cur.size(), 22u + 744u);
    EXPECT_EQ(cur[10] | cur[11] << 8, 12);
    EXPECT_EQ(cur[12] | cur[13] << 8, 1);
    const std::vector<std::uint8_t> hotspot{12, 0, 1, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bits.begin(), bits.begin() + 4), hotspot);
    EXPECT_EQ(std::vector<std::uint8_t>(bits.begin() + 4, bits.end()),
              std::vector<std::uint8_t>(cur.begin() + 22, cur.end()));
}

TEST(HandCursor, RefusesADesignItCannotMake) {
    CursorDesign odd = *Form1Design().linkCursor;
    odd.size = 30;
    EXPECT_THROW(CursorResourceBits(odd), OperationFailed);
    CursorDesign fewColours = *Form1Design().linkCursor;
    fewColours.palette = fewColours.palette.first(8);
    EXPECT_THROW(CursorResourceBits(fewColours), OperationFailed);
}

}  // namespace
}  // namespace palvex
