// Numeric conversions. Sizes stored as integers are rounded to the nearest
// integer, ties to even. A conversion that cannot be made (NaN, or a value
// outside the target's range) fails like any other step.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/platform_operations.h"

namespace palvex {

// Nearest 32-bit integer, ties to the even one: 864.5 gives 864, 865.5 gives 866.
inline std::int32_t RoundHalfToEven(double value) {
    const double rounded = std::nearbyint(value);  // the default mode rounds ties to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        throw OperationFailed("overflow in a conversion to a 32-bit integer");
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace palvex
