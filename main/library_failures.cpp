// The standard library's throw helpers (std::__throw_length_error and the
// rest, which vector, string and new call when they fail), defined by the exe
// itself so that libstdc++'s own are never linked.
//
// libstdc++ keeps them all in one object, whose logic_error and runtime_error
// carry a reference-counted string: linking it brings in that old string
// implementation and, through it, the new one, each whole (their unwind tables
// keep every function of them), some 80 KB of a 220 KB exe.
//
// Each helper throws what libstdc++'s throws where that exception has no
// words of its own (bad_alloc, bad_array_new_length, bad_cast, bad_typeid,
// bad_exception). Where it has words, it throws a LibraryFailure
// (library_failure.h) with the same words. The tool catches only
// OperationFailed (a guarded step), std::exception and the rest (the
// program-wide handlers, which report what() and end the program).
//
// Only with libstdc++ (MinGW); other standard libraries keep their own.
#include <exception>

#if defined(__GLIBCXX__)
#include <bits/functexcept.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>
#include <typeinfo>

#include "main/library_failure.h"

namespace __gnu_cxx {
// libstdc++'s own small formatter (%s, %zu and %%), which its out-of-range
// helper uses; declared in no public header.
int __snprintf_lite(char* buffer, std::size_t size, const char* format, std::va_list arguments);
}  // namespace __gnu_cxx

using palvex::LibraryFailure;

namespace std {

void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_logic_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_domain_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_invalid_argument(const char* what) {
    throw LibraryFailure(what);
}
void __throw_length_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_out_of_range(const char* what) {
    throw LibraryFailure(what);
}
void __throw_runtime_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_range_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_overflow_error(const char* what) {
    throw LibraryFailure(what);
}
void __throw_underflow_error(const char* what) {
    throw LibraryFailure(what);
}

void __throw_out_of_range_fmt(const char* format, ...) {
    // As libstdc++ formats it: room for the format and its numbers and names.
    char what[512];
    std::va_list arguments;
    va_start(arguments, format);
    __gnu_cxx::__snprintf_lite(what, sizeof what, format, arguments);
    va_end(arguments);
    throw LibraryFailure(what);
}

}  // namespace std
#endif
