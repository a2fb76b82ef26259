// The --vcd observer: a Value Change Dump of chosen GPIO pins, timescale 1 ns,
// one wire per pin named after it (PA9, PB13, ...).
#pragma once
#include <cstdio>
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
    Vcd(Mcu& m, std::FILE* out, std::vector<Pin> pins);
    static std::string name(Pin p);
    // Stamps the end of the run, so viewers show the last levels to the end.
    void finish();

  private:
    void change(size_t wire, bool level);
    Mcu& mcu_;
    std::FILE* out_;
    std::vector<Pin> pins_;
    Time last_ = ~Time{0};
};

}  // namespace sim
