/*
 * Writes a value change dump from live pin levels and from edges computed for USART characters and
 * SPI frames. After the initial levels, changes go through waiting_, a time-ordered queue:
 * pin_changed and the draw methods insert, flush writes what is due, and write drops repeats and
 * stamps times. An SPI frame is drawn only when it ends, so its start time in open_frames_ holds
 * flush back meanwhile. finish comes last and writes what still waits.
 */
#include "sim/observers/vcd.h"

#include <cinttypes>
#include <stdexcept>

namespace sim {
namespace {
// Identifier codes are printable characters from '!' on.
std::string code(size_t wire) {
    std::string c;
    do {
        // Base 94, least significant digit first: wire 0 is ! and wire 94 is !".
        c += static_cast<char>('!' + wire % 94);
        wire /= 94;
    } while (wire);
    return c;
}
}  // namespace

std::string Vcd::name(Pin p) { return "P" + std::string(1, static_cast<char>('A' + p.port)) + std::to_string(p.pin); }

Vcd::Vcd(Mcu& m, std::FILE* out, std::vector<Pin> pins)
    : mcu_(m), out_(out), pins_(std::move(pins)), written_(pins_.size(), -1) {
    std::fprintf(out_, "$timescale 1ns $end\n$scope module tazu $end\n");
    for (size_t w = 0; w < pins_.size(); ++w)
        std::fprintf(out_, "$var wire 1 %s %s $end\n", code(w).c_str(), name(pins_[w]).c_str());
    std::fprintf(out_, "$upscope $end\n$enddefinitions $end\n");
    for (size_t w = 0; w < pins_.size(); ++w) write(mcu_.now(), {w, mcu_.gpio[pins_[w].port].level(pins_[w].pin)});
    // One listener a port, with the wire of each of its pins.
    std::map<int, std::vector<int>> ports;
    for (size_t w = 0; w < pins_.size(); ++w) {
        std::vector<int>& wires = ports[pins_[w].port];
        wires.resize(16, -1);
        wires[pins_[w].pin] = static_cast<int>(w);
    }
    for (auto& [port, wires] : ports)
        mcu_.gpio[port].listen([this, wires = std::move(wires)](int p, bool level) {
            if (wires[p] >= 0) pin_changed(static_cast<size_t>(wires[p]), level);
        });
}

size_t Vcd::wire(Pin p) const {
    for (size_t w = 0; w < pins_.size(); ++w)
        if (pins_[w].port == p.port && pins_[w].pin == p.pin) return w;
    throw std::logic_error("vcd: " + name(p) + " is not traced");
}

void Vcd::trace(Usart& u, Pin tx) {
    // The wire is looked up here, so an untraced pin throws now rather than during the run.
    u.on_character([this, w = wire(tx)](const Usart::Character& c) { draw(c, w); });
}

void Vcd::trace(Spi& s, Pin sck, Pin miso, Pin mosi) {
    s.trace({.begin = [this] { open_frames_.push_back(mcu_.now()); },
             .end = [this, c = wire(sck), i = wire(miso), o = wire(mosi)](const Spi::Frame& f) {
                 draw(f, c, i, o);
             }});
}

void Vcd::pin_changed(size_t wire, bool level) {
    const Time t = mcu_.now();
    // Only edges later than now are removed; those due by now have already happened and still get
    // written.
    for (auto it = waiting_.upper_bound(t); it != waiting_.end();)
        it = it->second.wire == wire ? waiting_.erase(it) : std::next(it);
    waiting_.insert({t, {wire, level}});
    flush(t);
}

void Vcd::draw(const Usart::Character& c, size_t tx) {
    // Two halves make a bit: 8 data bits without parity give c.bits 9, so the stop level begins at
    // half bit 18.
    for (int b = 0; b < c.bits; ++b) waiting_.insert({c.at(2 * b), {tx, static_cast<bool>((c.levels >> b) & 1)}});
    waiting_.insert({c.at(2 * c.bits), {tx, true}});
    flush(mcu_.now());
}

// Data changes half a bit before the sampling clock edge: on the frame's
// start and each trailing edge (first-edge sampling), or on each leading
// edge (second-edge sampling).
void Vcd::draw(const Spi::Frame& f, size_t sck, size_t miso, size_t mosi) {
    for (int i = 0; i < f.bits; ++i) {
        const int bit = f.lsb_first ? i : f.bits - 1 - i;
        const Time data_at = f.at(2 * i);
        // In half bits, the second bit has data at 2, lead at 3 and trail at 4 without cpha, or
        // lead at 2 and trail at 3 with it.
        const Time lead = f.at(2 * i + (f.cpha ? 0 : 1)), trail = f.at(2 * i + (f.cpha ? 1 : 2));
        waiting_.insert({data_at, {mosi, static_cast<bool>((f.mosi >> bit) & 1)}});
        waiting_.insert({data_at, {miso, static_cast<bool>((f.miso >> bit) & 1)}});
        waiting_.insert({lead, {sck, !f.cpol}});
        waiting_.insert({trail, {sck, f.cpol}});
    }
    // Closed before the flush, or this frame's own start would hold its edges back.
    open_frames_.pop_back();
    flush(mcu_.now());
}

void Vcd::flush(Time t) {
    // Edges from an open frame's start onwards are yet to be drawn, and times in the dump must not
    // run backwards.
    if (!open_frames_.empty()) t = std::min(t, open_frames_.front());
    auto it = waiting_.begin();
    for (; it != waiting_.end() && it->first <= t; ++it) write(it->first, it->second);
    waiting_.erase(waiting_.begin(), it);
}

void Vcd::finish() {
    open_frames_.clear();
    flush(~Time{0});
    // Drawn edges may lie past the present, and stamping the current time after them would step
    // backwards.
    if (last_ == ~Time{0} || mcu_.now() > last_) {
        std::fprintf(out_, "#%" PRIu64 "\n", mcu_.now());
        last_ = mcu_.now();
    }
}

void Vcd::write(Time t, const Edge& e) {
    if (written_[e.wire] == static_cast<signed char>(e.level)) return;
    written_[e.wire] = e.level;
    if (t != last_) {
        std::fprintf(out_, "#%" PRIu64 "\n", t);
        last_ = t;
    }
    std::fprintf(out_, "%c%s\n", e.level ? '1' : '0', code(e.wire).c_str());
}

}  // namespace sim
