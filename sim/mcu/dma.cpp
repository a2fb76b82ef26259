/*
 * Serves transfer requests: a peripheral model calls request() for one item or deliver() for a
 * batch, and both end in flag(), which sets the status bits, restarts a circular channel and pends
 * the interrupt. Addresses come from the base registers plus `done` times the item size, so `done`
 * must go back to 0 whenever a transfer starts over. As `done` rises `cndtr` falls, and a channel
 * with `cndtr` at 0 refuses requests.
 */
#include "sim/mcu/dma.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/mcu/mcu.h"

namespace sim {
namespace {
constexpr uint32_t kEn = 1u << 0, kTcie = 1u << 1, kHtie = 1u << 2, kDir = 1u << 4, kCirc = 1u << 5;
constexpr uint32_t kPinc = 1u << 6, kMinc = 1u << 7;
constexpr int kFirstIrq = 11;  // DMA1 channel 1
int size_of(uint32_t field) { return 1 << (field & 3u); }

// Converts 16-bit values to the channel's memory item size: a byte keeps the low 8 bits, a word is
// zero-extended. With a step of 0 the values land on one address and the last one stays.
template <typename T>
void store_run(uint8_t* at, uint32_t step, const uint16_t* values, int n) {
    if (sizeof(T) == sizeof *values && step == sizeof(T)) {
        std::memcpy(at, values, n * sizeof *values);
        return;
    }
    for (int k = 0; k < n; ++k) {
        const T v = static_cast<T>(values[k]);
        std::memcpy(at + k * step, &v, sizeof v);
    }
}
}  // namespace

// Acts on the enable bit's rising edge alone, so rewriting CCR on a running channel keeps its
// position. The register is stored and `done` cleared before the hooks run, because a hook may ask
// for transfers at once. `cndtr` is left as it is: a one-shot channel that ran out needs
// set_cndtr() before it moves anything again.
void Dma::set_ccr(int ch, uint32_t v) {
    Channel& c = channel(ch);
    const bool was = c.ccr & kEn;
    c.ccr = v;
    if (!was && (v & kEn)) {
        c.done = 0;
        enable_hooks_[ch - 1]();
    }
}

void Dma::set_cndtr(int ch, uint32_t v) {
    Channel& c = channel(ch);
    c.cndtr = c.reload = v & 0xffff;
    c.done = 0;
}

// Misses are remembered too, as null. Address 0 marks an empty cache entry, so it goes to the map
// each time. The cached pointers stay good when more registers are mapped, since std::map does not
// move its nodes.
const Dma::Register* Dma::peripheral(int ch, uint32_t addr) {
    if (looked_up_[ch - 1] != addr || addr == 0) {
        auto it = regs_.find(addr);
        found_[ch - 1] = it == regs_.end() ? nullptr : &it->second;
        looked_up_[ch - 1] = addr;
    }
    return found_[ch - 1];
}

uint8_t* Dma::memory(int ch, uint32_t addr, uint32_t bytes) const {
    if (!memory_) return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(addr));
    uint8_t* p = memory_(addr, bytes);
    if (!p) {
        char why[96];
        std::snprintf(why, sizeof why, "firmware fault: DMA1 channel %d transfer at unmapped address 0x%08x", ch,
                      static_cast<unsigned>(addr));
        // halt() throws, so with a memory map set the callers never get a null pointer.
        halt(1, why);
    }
    return p;
}

// Fixed-size copies: the compiler makes each a single load or store.
uint32_t Dma::read_memory(int ch, uint32_t addr, int size) const {
    const void* p = memory(ch, addr, size);
    switch (size) {
    case 1: return *static_cast<const uint8_t*>(p);
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void Dma::write_memory(int ch, uint32_t addr, int size, uint32_t v) const {
    void* p = memory(ch, addr, size);
    switch (size) {
    case 1: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(v); break;
    case 2: {
        const uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(p, &h, 2);
        break;
    }
    default: std::memcpy(p, &v, 4);
    }
}

bool Dma::request(int ch) {
    Channel& c = channel(ch);
    if (!(c.ccr & kEn) || c.cndtr == 0) return false;
    const int psize = size_of(c.ccr >> 8), msize = size_of(c.ccr >> 10);
    // With 2-byte items and increment on, the fourth item (`done` 3) lies 6 bytes past the base.
    const uint32_t paddr = c.cpar + ((c.ccr & kPinc) ? c.done * psize : 0);
    const uint32_t maddr = c.cmar + ((c.ccr & kMinc) ? c.done * msize : 0);
    // An unmapped register does not refuse the request: reads from it give 0, writes to it are
    // dropped, and the item still counts.
    const Register* reg = peripheral(ch, paddr);
    if (c.ccr & kDir) {
        const uint32_t v = read_memory(ch, maddr, msize);
        if (reg && reg->second) reg->second(v);
    } else {
        write_memory(ch, maddr, msize, reg && reg->first ? reg->first() : 0);
    }
    moved(ch);
    return true;
}

// The hot path of the ADC ring.
int Dma::deliver(int ch, uint32_t reg, const uint16_t* values, int n) {
    Channel& c = channel(ch);
    int i = 0;
    // The batch path holds only for a channel that reads this very register without stepping its
    // address. Others go item by item and stop at the first refusal.
    if (c.cpar != reg || (c.ccr & (kDir | kPinc))) {
        while (i < n && request(ch)) ++i;
        return i;
    }
    if (!(c.ccr & kEn)) return 0;
    const int msize = size_of(c.ccr >> 10);
    const uint32_t step = (c.ccr & kMinc) ? msize : 0, half = (c.reload + 1) / 2;
    // Example: reload 8, circular, `done` 2 and ten values give runs of 2 (half flag), 4 (full
    // flag, reload) and 4 (half flag again).
    while (i < n && c.cndtr != 0) {
        // A run of stores up to the next flag (half or full) or the batch end.
        const uint32_t to_flag = c.done < half ? half - c.done : c.cndtr;
        const int run = static_cast<int>(std::min<uint32_t>({to_flag, c.cndtr, static_cast<uint32_t>(n - i)}));
        uint8_t* at = memory(ch, c.cmar + c.done * step, step ? run * step : msize);
        switch (msize) {
        case 1: store_run<uint8_t>(at, step, values + i, run); break;
        case 2: store_run<uint16_t>(at, step, values + i, run); break;
        default: store_run<uint32_t>(at, step, values + i, run); break;
        }
        i += run;
        c.done += run;
        c.cndtr -= run;
        // On a circular channel flag() refills `cndtr` and the loop goes on; otherwise it stays 0
        // and the rest of the batch is not taken.
        if (c.done == half || c.cndtr == 0) flag(ch);
    }
    return i;
}

void Dma::moved(int ch) {
    Channel& c = channel(ch);
    ++c.done;
    --c.cndtr;
    flag(ch);
}

void Dma::flag(int ch) {
    Channel& c = channel(ch);
    const int shift = 4 * (ch - 1);
    bool irq = false;
    // Half is rounded up: 3 for a reload of 5. With a reload of 1 the half and the end coincide,
    // and the `cndtr` test leaves just the full flag.
    if (c.done == (c.reload + 1) / 2 && c.cndtr != 0) {
        isr_ |= (1u | 4u) << shift;
        irq = c.ccr & kHtie;
    }
    if (c.cndtr == 0) {
        isr_ |= (1u | 2u) << shift;
        irq = irq || (c.ccr & kTcie);
        if (c.ccr & kCirc) {
            c.cndtr = c.reload;
            c.done = 0;
        }
    }
    if (irq) mcu_.pend_irq(kFirstIrq + ch - 1);
}

}  // namespace sim
