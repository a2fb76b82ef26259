/*
 * Routes register accesses by address: find picks the window, check_clock warns if that
 * peripheral's clock is off, and the face answers at an offset from its base. An unmodelled
 * register still counts as answered; only an address outside the windows returns false. Windows
 * hold pointers to faces, names and clock registers, which must stay valid while the bus is used.
 */
#include "sim/arm/bus.h"

#include <cstdio>

namespace sim::arm {

void Bus::add(uint32_t base, uint32_t size, const char* name, Face& face, Clock clock) {
    windows_[base] = {size, name, &face, clock};
}

void Bus::check_clock(const char* what, const std::pair<const uint32_t, Window>& w) {
    const Clock& c = w.second.clock;
    // The insert comes last, so a base is recorded only once its clock is found off. The access
    // still goes ahead.
    if (!c.reg || (*c.reg & (1u << c.bit)) || !unclocked_.insert(w.first).second) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %s with its clock off (RCC %s bit %u)", what, w.second.name, c.reg_name,
                  static_cast<unsigned>(c.bit));
    warn_(line);
}

const std::pair<const uint32_t, Bus::Window>* Bus::find(uint32_t addr) const {
    // The last window starting at or below addr is the one candidate; the check on its size then
    // rejects gaps.
    auto it = windows_.upper_bound(addr);
    if (it == windows_.begin()) return nullptr;
    --it;
    return addr - it->first < it->second.size ? &*it : nullptr;
}

void Bus::unmodelled(const char* what, const char* name, uint32_t offset, uint32_t addr) {
    // The first letter of `what` tells writes from reads, so a register can be reported once for
    // each.
    if (!warned_.insert({addr, what[0] == 'w'}).second) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s of an unmodelled register %s+0x%02x (0x%08x)", what, name,
                  static_cast<unsigned>(offset), static_cast<unsigned>(addr));
    warn_(line);
}

bool Bus::read(uint32_t addr, unsigned size, uint32_t& value) {
    const auto* w = find(addr);
    if (!w) return false;
    check_clock("read of", *w);
    value = 0;
    if (!w->second.face->read(addr - w->first, size, value)) {
        unmodelled("read", w->second.name, addr - w->first, addr);
        value = 0;
    }
    return true;
}

bool Bus::write(uint32_t addr, unsigned size, uint32_t value) {
    const auto* w = find(addr);
    if (!w) return false;
    check_clock("write to", *w);
    if (!w->second.face->write(addr - w->first, size, value)) unmodelled("write", w->second.name, addr - w->first, addr);
    return true;
}

}  // namespace sim::arm
