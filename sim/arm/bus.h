// The core's view of the memory-mapped registers: each peripheral's register
// face answers at its base. An access to a register a face does not model is
// reported once per register (a warning line) and reads 0; so is the first
// access to a peripheral whose clock is off, which the part would ignore. An
// access to an address no peripheral answers is refused, and the core faults.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace sim::arm {

// One peripheral's registers. `size` is the access width in bytes; offsets
// are from the peripheral's base. False: no such register is modelled.
class Face {
  public:
    virtual ~Face() = default;
    virtual bool read(uint32_t offset, unsigned size, uint32_t& value) = 0;
    virtual bool write(uint32_t offset, unsigned size, uint32_t value) = 0;
};

// A peripheral's clock enable, a bit of an RCC register.
struct ClockEnable {
    const uint32_t* reg = nullptr;  // null: always clocked
    uint32_t bit = 0;
    const char* reg_name = "";
};

class Bus {
  public:
    using Warn = std::function<void(const std::string&)>;
    explicit Bus(Warn warn) : warn_(std::move(warn)) {}
    using Clock = ClockEnable;
    void add(uint32_t base, uint32_t size, const char* name, Face& face, Clock clock = {});
    // False when no peripheral lies at `addr`.
    bool read(uint32_t addr, unsigned size, uint32_t& value);
    bool write(uint32_t addr, unsigned size, uint32_t value);

  private:
    struct Window {
        uint32_t size;
        const char* name;
        Face* face;
        Clock clock;
    };
    const std::pair<const uint32_t, Window>* find(uint32_t addr) const;
    void unmodelled(const char* what, const char* name, uint32_t offset, uint32_t addr);
    void check_clock(const char* what, const std::pair<const uint32_t, Window>& w);
    Warn warn_;
    std::map<uint32_t, Window> windows_;
    std::set<std::pair<uint32_t, bool>> warned_;
    std::set<uint32_t> unclocked_;  // bases already reported
};

}  // namespace sim::arm
