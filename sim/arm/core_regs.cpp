// SysTick, the NVIC and the system control block (Cortex-M3 r1p1, as in the
// STM32F103): byte access to the priority registers, the rest word-wide; and
// the ITM's stimulus port 0 with a debugger attached that has enabled it.
#include <string>

#include "sim/arm/peripherals.h"

namespace sim::arm {
namespace {

constexpr uint32_t kCpuid = 0x411FC231;  // Cortex-M3 r1p1
constexpr uint32_t kStkalign = 1u << 9;
constexpr uint32_t kTrcena = 1u << 24;

// Holds no register state of its own: accesses go to the NVIC, SysTick and flags in Mcu, and to
// the core's stack alignment setting.
class Ppb : public Face {
  public:
    Ppb(Mcu& m, CortexM3& core) : m_(m), core_(core) {}
    bool read(uint32_t off, unsigned size, uint32_t& v) override {
        // Priority registers have one byte per vector, so the offset gives the vector directly:
        // IRQ 0 is vector 16, and 0xD1F is vector 4 + 7 = 11, SVCall.
        if (off >= 0x400 && off < 0x440) return priorities(16 + static_cast<int>(off - 0x400), size, v);
        if (off >= 0xD18 && off < 0xD24) return priorities(4 + static_cast<int>(off - 0xD18), size, v);
        if (off >= 0x100 && off < 0x300) return bits(off, v);
        switch (off) {
        case 0x010: v = m_.systick.ctrl(); return true;
        case 0x014: v = m_.systick.load(); return true;
        case 0x018: v = m_.systick.value(); return true;
        case 0x01C: v = 9000; return true;  // TENMS at HCLK / 8
        case 0xD00: v = kCpuid; return true;
        // Only the active vector is reported; the pending flags of this register read 0.
        case 0xD04: v = static_cast<uint32_t>(m_.nvic.active_vector()); return true;
        case 0xD08: v = m_.vtor; return true;
        case 0xD0C: v = 0xFA050000; return true;
        case 0xD10: v = m_.sleeponexit ? 2u : 0u; return true;
        case 0xD14: v = core_.stack_align ? kStkalign : 0; return true;
        case 0xDFC: v = kTrcena; return true;  // DEMCR: the debugger enabled tracing
        default: return false;
        }
    }
    bool write(uint32_t off, unsigned size, uint32_t v) override {
        if (off >= 0x400 && off < 0x440) return set_priorities(16 + static_cast<int>(off - 0x400), size, v);
        if (off >= 0xD18 && off < 0xD24) return set_priorities(4 + static_cast<int>(off - 0xD18), size, v);
        if (off >= 0x100 && off < 0x300) return set_bits(off, v);
        switch (off) {
        case 0x010: m_.systick.set_ctrl(v); return true;
        case 0x014: m_.systick.set_load(v); return true;
        // Any value written restarts the counter; the value itself is ignored.
        case 0x018: m_.systick.restart(); return true;
        case 0xD04:
            if (v & (1u << 28)) m_.nvic.pend(14);  // PENDSVSET
            if (v & (1u << 26)) m_.nvic.pend(15);  // PENDSTSET
            return true;
        // The mask keeps the table address on a 128-byte boundary.
        case 0xD08: m_.vtor = v & 0x3FFFFF80u; return true;
        case 0xD0C:
            // Without the key 0x05FA in the upper half the write does nothing. A reset request
            // ends the run instead of restarting the firmware.
            if ((v >> 16) == 0x05FA && (v & 4u)) halt(1, "firmware fault: the firmware asked for a system reset");
            return true;
        case 0xD10: m_.sleeponexit = v & 2u; return true;
        // Decides whether CortexM3::enter puts exception frames on an 8-byte boundary.
        case 0xD14: core_.stack_align = v & kStkalign; return true;
        default: return false;
        }
    }

  private:
    // ISER, ICER, ISPR, ICPR: a bit an IRQ, 32 to a word.
    bool bits(uint32_t off, uint32_t& v) {
        // The low seven bits of the offset select the word: 0x104 is word 1, so its bit 5 is IRQ
        // 37, vector 53.
        const int first = 32 * static_cast<int>((off & 0x7f) / 4);
        const bool pending = off >= 0x200;
        v = 0;
        for (int i = 0; i < 32 && 16 + first + i < Nvic::kVectors; ++i) {
            const int vec = 16 + first + i;
            // The set and clear registers of a pair read the same state.
            if (pending ? m_.nvic.is_pending(vec) : m_.nvic.is_enabled(vec)) v |= 1u << i;
        }
        // Three words, 96 interrupts, are modelled in each bank; later ones are reported by the
        // bus.
        return (off & 0x7f) < 12;
    }
    bool set_bits(uint32_t off, uint32_t v) {
        const int first = 32 * static_cast<int>((off & 0x7f) / 4);
        for (int i = 0; i < 32; ++i) {
            const int vec = 16 + first + i;
            // Zero bits change nothing, so firmware can enable or pend one interrupt without
            // reading the register first. Bits past the last vector are dropped.
            if (!(v & (1u << i)) || vec >= Nvic::kVectors) continue;
            // Rounding the offset down to 0x80 bytes leaves the bank, which decides what a set bit
            // does; the default is 0x280, clear pending.
            switch (off & ~0x7fu) {
            case 0x100: m_.nvic.enable(vec); break;
            case 0x180: m_.nvic.disable(vec); break;
            case 0x200: m_.nvic.pend(vec); break;
            default: m_.nvic.unpend(vec); break;
            }
        }
        return (off & 0x7f) < 12;
    }
    // Only the upper four bits of a priority byte exist.
    bool priorities(int vec, unsigned size, uint32_t& v) {
        v = 0;
        // Gathers `size` bytes, lowest vector in the lowest byte: a word read at 0xD20 covers
        // vectors 12 to 15, with SysTick in the top byte. Bytes past the last vector read 0.
        for (unsigned i = 0; i < size && vec + static_cast<int>(i) < Nvic::kVectors; ++i)
            v |= uint32_t{m_.nvic.priority(vec + static_cast<int>(i))} << (8 * i);
        return true;
    }
    bool set_priorities(int vec, unsigned size, uint32_t v) {
        // A byte write changes one vector and leaves its neighbours alone. 0xAB is stored as 0xA0.
        for (unsigned i = 0; i < size && vec + static_cast<int>(i) < Nvic::kVectors; ++i)
            m_.nvic.set_priority(vec + static_cast<int>(i), static_cast<uint8_t>((v >> (8 * i)) & 0xf0));
        return true;
    }
    Mcu& m_;
    CortexM3& core_;
};

// Bytes written to port 0 make a message up to its terminating 0.
class Itm : public Face {
  public:
    // The port is kept by reference and must outlive this face.
    explicit Itm(TracePort& port) : port_(port) {}
    bool read(uint32_t off, unsigned, uint32_t& v) override {
        // The same 1 serves three registers; for other offsets the result is false and the bus
        // discards the value.
        v = 1;  // port 0: FIFO ready; TER: port 0 on; TCR: ITMENA
        return off == 0x000 || off == 0xE00 || off == 0xE80;
    }
    bool write(uint32_t off, unsigned, uint32_t v) override {
        if (off != 0x000) return false;
        // Only the low byte counts, whatever the access width, so a word write adds one character.
        if (v & 0xffu) {
            message_ += static_cast<char>(v & 0xffu);
            return true;
        }
        // A 0 with nothing before it sends an empty message. Clearing the text afterwards starts
        // the next one.
        port_.send(message_.c_str());
        message_.clear();
        return true;
    }

  private:
    TracePort& port_;
    std::string message_;
};

}  // namespace

void Peripherals::add_core_peripherals() {
    add(0xE000E000, 0x1000, "SCS", std::make_unique<Ppb>(mcu_, core_));
    add(0xE0000000, 0x1000, "ITM", std::make_unique<Itm>(mcu_.itm));
}

}  // namespace sim::arm
