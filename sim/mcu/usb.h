// The USB full-speed device controller: eight endpoints with one packet
// buffer per direction, as the STM32F103's peripheral has them. The firmware
// side arms buffers and reads events; the host side (a simulated computer, or
// a real one through usbredir) runs transactions, each answered at once with
// ACK, NAK or STALL. Every completed transaction and every bus reset raises
// the USB low-priority interrupt while it is unmasked.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace sim {

class Mcu;

enum class EpStatus : uint8_t { Disabled, Stall, Nak, Valid };
enum class UsbReply : uint8_t { Ack, Nak, Stall, NoAnswer };

class UsbController {
  public:
    static constexpr int kEndpoints = 8;
    static constexpr int kIrqLp = 20;
    explicit UsbController(Mcu& m) : mcu_(m) {}

    // --- firmware side (the register backend's view) ---
    void power(bool on);
    bool powered() const { return powered_; }
    void set_interrupts(bool on);
    void set_address(uint8_t addr) { address_ = addr; }
    uint8_t address() const { return address_; }
    void open(int ep, uint8_t type, uint16_t max_size);
    void close_all_but_0();
    void set_rx(int ep, EpStatus s);
    void set_tx(int ep, EpStatus s);
    EpStatus rx(int ep) const { return eps_[ep].rx; }
    EpStatus tx(int ep) const { return eps_[ep].tx; }
    uint16_t max_size(int ep) const { return eps_[ep].max; }
    // Queues an IN packet and makes the endpoint valid.
    void write(int ep, const uint8_t* data, uint16_t len);
    // The OUT (or SETUP) packet received last.
    const std::vector<uint8_t>& received(int ep) const { return eps_[ep].rx_buf; }
    struct Event {
        enum Kind : uint8_t { Reset, In, Out, Setup } kind;
        uint8_t ep;
    };
    // The oldest event not yet served, removed from the queue; the
    // interrupt stays pending while others wait.
    bool next_event(Event& e);

    // --- host side ---
    // Transactions to the address the device has; a device that is
    // unpowered or addressed otherwise does not answer.
    UsbReply setup(uint8_t addr, const uint8_t (&packet)[8]);
    UsbReply out(uint8_t addr, int ep, const uint8_t* data, size_t len);
    UsbReply in(uint8_t addr, int ep, std::vector<uint8_t>& data);
    void bus_reset();
    // Told when the firmware makes an endpoint valid, so a host waiting on
    // a NAK retries at once instead of polling.
    std::function<void()> on_ready;

  private:
    struct Endpoint {
        uint8_t type = 0;
        uint16_t max = 0;
        EpStatus rx = EpStatus::Disabled, tx = EpStatus::Disabled;
        std::vector<uint8_t> rx_buf, tx_buf;
    };
    void raise(Event e);
    void ready();
    bool answers(uint8_t addr) const { return powered_ && addr == address_; }
    Mcu& mcu_;
    bool powered_ = false, interrupts_ = false;
    uint8_t address_ = 0;
    std::array<Endpoint, kEndpoints> eps_{};
    std::deque<Event> events_;
};

}  // namespace sim
