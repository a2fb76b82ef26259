// The stack a measured call uses on the Cortex-M3: the stack below the
// caller's frame is painted with a pattern first; the deepest word changed
// afterwards is the high-water mark.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace bench {

constexpr uint32_t kPaint = 0xC5C5C5C5;
constexpr size_t kPaintWords = 1024;  // 4 KB below the caller's frame

// Inline, so the paint starts right under the caller's own frame.
__attribute__((always_inline)) inline uintptr_t paint_stack(void) {
    uintptr_t sp;
    __asm__ volatile("mov %0, sp" : "=r"(sp));
    const uintptr_t top = sp - 4;
    for (size_t i = 0; i < kPaintWords; ++i) *reinterpret_cast<volatile uint32_t*>(top - 4 * i) = kPaint;
    return top;
}

inline size_t stack_used(uintptr_t top) {
    size_t deepest = 0;
    for (size_t i = 0; i < kPaintWords; ++i)
        if (*reinterpret_cast<volatile uint32_t*>(top - 4 * i) != kPaint) deepest = i + 1;
    return deepest * 4;
}

}  // namespace bench
