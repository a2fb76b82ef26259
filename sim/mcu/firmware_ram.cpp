#include "sim/mcu/firmware_ram.h"

#include <cstdlib>

extern "C" {
extern unsigned char __qv_firmware_data_start[], __qv_firmware_data_end[];
extern unsigned char __qv_firmware_bss_start[], __qv_firmware_bss_end[];
}

namespace sim {
namespace {

using Word = uint64_t;  // both ends are 64-byte aligned by the link

Word* g_pristine = nullptr;

// Word by word and outside the sanitizer: the sections hold the sanitizer's
// red zones between the firmware's variables, which a checked copy would
// report. Volatile, so no library copy is called in its place.
__attribute__((no_sanitize("address"))) void copy_words(Word* to, const Word* from, size_t n) {
    volatile Word* d = to;
    const volatile Word* s = from;
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

__attribute__((no_sanitize("address"))) void clear_words(Word* to, size_t n) {
    volatile Word* d = to;
    for (size_t i = 0; i < n; ++i) d[i] = 0;
}

size_t data_words() { return static_cast<size_t>(__qv_firmware_data_end - __qv_firmware_data_start) / sizeof(Word); }

// Before any other constructor, though the firmware has none of its own.
__attribute__((constructor(101))) void keep_pristine_data() {
    g_pristine = static_cast<Word*>(std::malloc(data_words() * sizeof(Word) + 1));  // never malloc(0)
    if (!g_pristine) std::abort();
    copy_words(g_pristine, reinterpret_cast<Word*>(__qv_firmware_data_start), data_words());
}

}  // namespace

FirmwareRam firmware_ram() {
    return {reinterpret_cast<uintptr_t>(__qv_firmware_data_start), reinterpret_cast<uintptr_t>(__qv_firmware_data_end),
            reinterpret_cast<uintptr_t>(__qv_firmware_bss_start), reinterpret_cast<uintptr_t>(__qv_firmware_bss_end)};
}

void reset_firmware_ram() {
    copy_words(reinterpret_cast<Word*>(__qv_firmware_data_start), g_pristine, data_words());
    clear_words(reinterpret_cast<Word*>(__qv_firmware_bss_start),
                static_cast<size_t>(__qv_firmware_bss_end - __qv_firmware_bss_start) / sizeof(Word));
}

}  // namespace sim
