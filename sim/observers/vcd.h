// The --vcd observer: a Value Change Dump of chosen GPIO pins, timescale 1 ns,
// one wire per pin named after it (PA9, PB13, ...). Besides the levels the
// pins take, it can draw what a peripheral puts on them bit by bit: each
// character of a USART on its TX pin, each SPI frame's clock and data edges.
// Those edges lie ahead of the moment the peripheral reports them, so changes
// wait in time order until nothing earlier can come.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sim/mcu/mcu.h"

namespace sim {

class Vcd {
  public:
    struct Pin {
        int port;  // 0 = A, 1 = B, ...
        int pin;
    };
    // Writes the header and the levels now; changes follow as they happen.
    // Its hooks stay with the machine: it must outlive the machine's running.
    Vcd(Mcu& m, std::FILE* out, std::vector<Pin> pins);
    Vcd(const Vcd&) = delete;
    static std::string name(Pin p);
    // Draws each character `u` sends on `tx`, one of the traced pins.
    void trace(Usart& u, Pin tx);
    // Draws each frame of `s` on its pins, each one of the traced pins.
    void trace(Spi& s, Pin sck, Pin miso, Pin mosi);
    // Writes what is still to come and stamps the end of the run, so viewers
    // show the last levels to the end.
    void finish();

  private:
    struct Edge {
        size_t wire;
        bool level;
    };
    size_t wire(Pin p) const;
    // A level a pin takes now ends whatever was still to be drawn on it.
    void pin_changed(size_t wire, bool level);
    void draw(const Usart::Character& c, size_t tx);
    void draw(const Spi::Frame& f, size_t sck, size_t miso, size_t mosi);
    // Writes every waiting change up to `t`, or up to the start of the
    // earliest SPI frame still under way.
    void flush(Time t);
    void write(Time t, const Edge& e);
    Mcu& mcu_;
    std::FILE* out_;
    std::vector<Pin> pins_;
    std::vector<signed char> written_;  // last level written per wire, -1 none
    std::multimap<Time, Edge> waiting_;  // equal times keep their order
    std::vector<Time> open_frames_;      // start times, earliest first
    Time last_ = ~Time{0};
};

}  // namespace sim
