/*
 * Builds the bytes of a cursor resource from a design in memory and has Windows make a cursor of
 * them, which the returned Cursor owns.
 */
#include "platform/windows/hand_cursor.h"

#include "platform/form/cursor_bits.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

Cursor MakeCursor(const CursorDesign& design) {
    std::vector<std::uint8_t> bits = CursorResourceBits(design);
    // FALSE asks for a cursor, not an icon.
    Cursor cursor(::CreateIconFromResourceEx(bits.data(), static_cast<DWORD>(bits.size()), FALSE,
                                             0x00030000, design.size, design.size,
                                             LR_DEFAULTCOLOR));
    if (!cursor) ThrowLastError("CreateIconFromResourceEx(cursor)");
    return cursor;
}

}  // namespace palvex::win32
