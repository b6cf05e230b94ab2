// The replaceable global allocation functions, on malloc, each counting one
// allocation. Linked into the benchmark binary only: a replacement holds for the
// whole program, and elsewhere ours would stand in for the sanitizers' own.
#include "bench/logic/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace palvex::bench {
namespace {

// Constant-initialized, so allocations made by other static initializers before main are counted
// too. Relaxed order is enough because only the number itself is shared; no other data is
// published through it.
std::atomic<std::uint64_t> allocations{0};

// Counts before it allocates, so an attempt that fails is included. malloc(0) may return null,
// which callers would take for a failure; one byte is asked for instead.
void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // With size 40 and alignment 32, (40 + 31) / 32 * 32 gives 64. Size 0 rounds to 0 and is
    // raised to one full alignment below, for the same reason as in Allocate.
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a whole number of alignments.
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// Turns a null block into the exception that the ordinary forms of new must raise. The nothrow
// forms skip it and pass the null on.
void* OrThrow(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// The count only grows, and deletes leave it alone. To measure a stretch of code, take the
// difference of two readings.
std::uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace palvex::bench

using palvex::bench::Allocate;
using palvex::bench::AllocateAligned;
using palvex::bench::OrThrow;

void* operator new(std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// Every delete form ends in free, which accepts blocks from both malloc and aligned_alloc, as well
// as null. The size and alignment arguments are therefore not needed. All forms must stay replaced
// together, so that no block from here reaches another allocator's delete.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
