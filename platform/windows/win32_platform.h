// PlatformOperations on raw Win32. The user32 functions pass straight through;
// the window services act on the FormWindow attached once it exists.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/platform_operations.h"
#include "platform/windows/form_window.h"
#include "platform/windows/win32_support.h"

namespace palvex::win32 {

class Win32Platform final : public PlatformOperations {
public:
    Win32Platform() = default;

    void AttachWindow(FormWindow& window) { window_ = &window; }

#define PALVEX_OPERATION(attributes, result, name, parameters) \
    attributes result name parameters override;
#include "platform/platform_operations.def"
#undef PALVEX_OPERATION

private:
    FormWindow& Window();
    bool TakeInstanceMutex();

    FormWindow* window_ = nullptr;
    KernelHandle instanceMutex_;  // held for the life of the process
    std::optional<bool> anotherInstance_;
    std::optional<bool> ownTokenElevated_;  // read once, at the first game window
};

}  // namespace palvex::win32
