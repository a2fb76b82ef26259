// DMA1 model: peripheral models ask for one transfer at a time; the channel
// moves one item between memory and the peripheral register it points at.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "sim/mcu/listeners.h"

namespace sim {

class Mcu;

class Dma {
  public:
    static constexpr int kChannels = 7;
    using Reader = std::function<uint32_t()>;
    using Writer = std::function<void(uint32_t)>;

    explicit Dma(Mcu& m) : mcu_(m) {}
    struct Channel {
        uint32_t ccr = 0, cndtr = 0, cpar = 0, cmar = 0;
        uint32_t reload = 0;   // CNDTR as written, for circular mode
        uint32_t done = 0;     // items moved since enable or reload
    };
    using Register = std::pair<Reader, Writer>;
    Channel& channel(int ch) { return ch_[ch - 1]; }
    void set_ccr(int ch, uint32_t v);
    void set_cndtr(int ch, uint32_t v);
    uint32_t isr() const { return isr_; }
    void clear_flags(uint32_t bits) { isr_ &= ~bits; }
    bool enabled(int ch) const { return ch_[ch - 1].ccr & 1u; }
    // One request from a peripheral; false when the channel cannot serve it.
    bool request(int ch);
    // Requests from a peripheral that hands over the successive values of its
    // 16-bit register `reg`; when the channel reads that register they need
    // no lookup. Returns how many the channel moved.
    int deliver(int ch, uint32_t reg, const uint16_t* values, int n);
    // A peripheral register the controller may read or write.
    void map_register(uint32_t addr, Reader r, Writer w) {
        regs_[addr] = {std::move(r), std::move(w)};
        for (uint32_t& a : looked_up_) a = 0;
    }
    // Where transfers find memory: by default the host's own address space,
    // where the host run's firmware lives (below 4 GiB); an emulated core
    // gives its RAM and flash. Null for an address outside them.
    using MemoryMap = std::function<uint8_t*(uint32_t addr, uint32_t bytes)>;
    void map_memory(MemoryMap m) { memory_ = std::move(m); }
    // Told when software enables a channel, so a peripheral may start asking.
    void on_enable(int ch, std::function<void()> fn) { enable_hooks_[ch - 1].add(std::move(fn)); }

  private:
    // The register at a channel's peripheral address, or null.
    const Register* peripheral(int ch, uint32_t addr);
    // Counts one item moved, then flag().
    void moved(int ch);
    // Half and full transfer flags and interrupts, circular reload.
    void flag(int ch);
    uint8_t* memory(int ch, uint32_t addr, uint32_t bytes) const;
    uint32_t read_memory(int ch, uint32_t addr, int size) const;
    void write_memory(int ch, uint32_t addr, int size, uint32_t v) const;
    Mcu& mcu_;
    Channel ch_[kChannels];
    uint32_t isr_ = 0;
    std::map<uint32_t, Register> regs_;
    // Each channel's last lookup: peripheral models ask thousands of times a second.
    uint32_t looked_up_[kChannels] = {};
    const Register* found_[kChannels] = {};
    Listeners<> enable_hooks_[kChannels];
    MemoryMap memory_;
};

}  // namespace sim
