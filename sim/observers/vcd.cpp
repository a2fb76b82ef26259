#include "sim/observers/vcd.h"

#include <cinttypes>

namespace sim {
namespace {
// Identifier codes are printable characters from '!' on.
std::string code(size_t wire) {
    std::string c;
    do {
        c += static_cast<char>('!' + wire % 94);
        wire /= 94;
    } while (wire);
    return c;
}
}  // namespace

std::string Vcd::name(Pin p) { return "P" + std::string(1, static_cast<char>('A' + p.port)) + std::to_string(p.pin); }

Vcd::Vcd(Mcu& m, std::FILE* out, std::vector<Pin> pins) : mcu_(m), out_(out), pins_(std::move(pins)) {
    std::fprintf(out_, "$timescale 1ns $end\n$scope module tazu $end\n");
    for (size_t w = 0; w < pins_.size(); ++w)
        std::fprintf(out_, "$var wire 1 %s %s $end\n", code(w).c_str(), name(pins_[w]).c_str());
    std::fprintf(out_, "$upscope $end\n$enddefinitions $end\n");
    for (size_t w = 0; w < pins_.size(); ++w) {
        change(w, mcu_.gpio[pins_[w].port].level(pins_[w].pin));
        const int port = pins_[w].port, pin = pins_[w].pin;
        mcu_.gpio[port].listen([this, w, pin](int p, bool level) {
            if (p == pin) change(w, level);
        });
    }
}

void Vcd::finish() {
    if (mcu_.now() != last_) std::fprintf(out_, "#%" PRIu64 "\n", mcu_.now());
    last_ = mcu_.now();
}

void Vcd::change(size_t wire, bool level) {
    const Time t = mcu_.now();
    if (t != last_) {
        std::fprintf(out_, "#%" PRIu64 "\n", t);
        last_ = t;
    }
    std::fprintf(out_, "%c%s\n", level ? '1' : '0', code(wire).c_str());
}

}  // namespace sim
