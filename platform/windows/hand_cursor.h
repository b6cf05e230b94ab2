// A cursor made at run time from a CursorDesign: 4 bits a pixel with its 1-bit
// mask, as a cursor resource would hold it.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "platform/form/form_design.h"

namespace palvex::win32 {

struct CursorDeleter {
    void operator()(HCURSOR cursor) const noexcept { ::DestroyCursor(cursor); }
};
using Cursor = std::unique_ptr<std::remove_pointer_t<HCURSOR>, CursorDeleter>;

// Throws OperationFailed for a design that cannot be made.
Cursor MakeCursor(const CursorDesign& design);

}  // namespace palvex::win32
