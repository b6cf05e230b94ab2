// What the exe's own standard-library throw helpers throw where the standard
// exception carries words (length_error, out_of_range and the rest): a
// std::exception with the same words and no OperationFailed, so that every
// handler of the tool treats it as it would the standard one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>

namespace palvex {

class LibraryFailure : public std::exception {
public:
    explicit LibraryFailure(const char* what) noexcept {
        const std::size_t length = std::min(std::strlen(what), sizeof what_ - 1);
        std::copy_n(what, length, what_);
        what_[length] = '\0';
    }
    [[nodiscard]] const char* what() const noexcept override { return what_; }

private:
    char what_[512];
};

}  // namespace palvex
