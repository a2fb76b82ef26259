// The core's view of the memory-mapped registers: each peripheral's register
// face answers at its base. An access to a register a face does not model is
// reported once per register (a warning line) and reads 0; an access to an
// address no peripheral answers is refused, and the core faults.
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

class Bus {
  public:
    using Warn = std::function<void(const std::string&)>;
    explicit Bus(Warn warn) : warn_(std::move(warn)) {}
    void add(uint32_t base, uint32_t size, const char* name, Face& face);
    // False when no peripheral lies at `addr`.
    bool read(uint32_t addr, unsigned size, uint32_t& value);
    bool write(uint32_t addr, unsigned size, uint32_t value);

  private:
    struct Window {
        uint32_t size;
        const char* name;
        Face* face;
    };
    const std::pair<const uint32_t, Window>* find(uint32_t addr) const;
    void unmodelled(const char* what, const char* name, uint32_t offset, uint32_t addr);
    Warn warn_;
    std::map<uint32_t, Window> windows_;
    std::set<std::pair<uint32_t, bool>> warned_;
};

}  // namespace sim::arm
