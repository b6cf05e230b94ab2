// The bits of a cursor resource made from a CursorDesign, as
// CreateIconFromResourceEx takes them: the hotspot (two 16-bit words), then a
// bottom-up 4-bit DIB twice the cursor's height, its 16 colours, its colour
// image and its 1-bit mask (set where the screen shows through).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/form/form_design.h"

namespace palvex {

// Throws OperationFailed for a design that cannot be made.
std::vector<std::uint8_t> CursorResourceBits(const CursorDesign& design);

}  // namespace palvex
