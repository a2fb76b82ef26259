// External interrupt controller model: an edge detector per line on the pin
// of the port the line selects, the pending register and the lines' IRQs.
#pragma once
#include <cstdint>
#include <functional>

namespace sim {

class Exti {
  public:
    using Raise = std::function<void(int irqn)>;
    explicit Exti(Raise raise) : raise_(std::move(raise)) {}

    void select_port(uint32_t lines, int port);
    void set_trigger(uint32_t lines, bool rising, bool falling);
    void enable(uint32_t lines) { imr_ |= lines; }
    void disable(uint32_t lines) { imr_ &= ~lines; }
    uint32_t imr() const { return imr_; }
    uint32_t pending() const { return pr_; }
    void clear(uint32_t lines) { pr_ &= ~lines; }
    void software_trigger(uint32_t lines);
    // Every level change of a GPIO pin; the line of that pin number sees it
    // when it selects that port.
    void pin_changed(int port, int pin, bool level);

  private:
    void request(uint32_t lines);
    Raise raise_;
    uint32_t imr_ = 0, pr_ = 0, rtsr_ = 0, ftsr_ = 0;
    uint8_t port_[16] = {};
};

}  // namespace sim
