/*
 * Keeps a state per endpoint and direction and passes packets between firmware and host through
 * it. Firmware arms a direction as Valid; an IN or OUT transaction then moves one packet, sets
 * that direction back to Nak and queues an event, which pends the interrupt if unmasked. Firmware
 * drains the queue with next_event and must arm the endpoint again before the next packet. Calls
 * that make an endpoint valid also run on_ready.
 */
#include "sim/mcu/usb.h"

#include <algorithm>

#include "sim/mcu/mcu.h"

namespace sim {

void UsbController::power(bool on) {
    powered_ = on;
    if (on) return;
    eps_ = {};
    events_.clear();
    address_ = 0;
}

void UsbController::set_interrupts(bool on) {
    interrupts_ = on;
    // Events queued while masked are kept, so unmasking has to pend the interrupt for them.
    if (on && !events_.empty()) mcu_.pend_irq(kIrqLp);
}

void UsbController::open(int ep, uint8_t type, uint16_t max_size) {
    Endpoint& e = eps_[ep];
    e.type = type;
    e.max = max_size;
    e.rx_buf.clear();
    e.tx_buf.clear();
    e.rx = EpStatus::Valid;
    e.tx = EpStatus::Nak;
    ready();
}

void UsbController::close_all_but_0() {
    for (int ep = 1; ep < kEndpoints; ++ep) eps_[ep] = {};
    // Bus resets and endpoint 0 events stay queued; the others would refer to endpoints just
    // cleared.
    std::erase_if(events_, [](const Event& e) { return e.kind != Event::Reset && e.ep != 0; });
}

void UsbController::set_rx(int ep, EpStatus s) {
    eps_[ep].rx = s;
    if (s == EpStatus::Valid) ready();
}

void UsbController::set_tx(int ep, EpStatus s) {
    eps_[ep].tx = s;
    if (s == EpStatus::Valid) ready();
}

void UsbController::write(int ep, const uint8_t* data, uint16_t len) {
    // The buffer is filled first because set_tx runs on_ready, from which a host may fetch the
    // packet at once.
    eps_[ep].tx_buf.assign(data, data + len);
    set_tx(ep, EpStatus::Valid);
}

bool UsbController::next_event(Event& e) {
    if (events_.empty()) return false;
    e = events_.front();
    events_.pop_front();
    if (!events_.empty() && interrupts_) mcu_.pend_irq(kIrqLp);
    return true;
}

void UsbController::raise(Event e) {
    events_.push_back(e);
    if (interrupts_) mcu_.pend_irq(kIrqLp);
}

void UsbController::ready() {
    if (on_ready) on_ready();
}

// A SETUP is taken whatever the endpoint's state, as the part does.
UsbReply UsbController::setup(uint8_t addr, const uint8_t (&packet)[8]) {
    if (!answers(addr) || eps_[0].rx == EpStatus::Disabled) return UsbReply::NoAnswer;
    Endpoint& e = eps_[0];
    e.rx_buf.assign(packet, packet + 8);
    // Nak in both directions holds off further packets until firmware arms the endpoint again, and
    // older endpoint 0 events are dropped because this SETUP starts a new transfer.
    e.rx = e.tx = EpStatus::Nak;
    std::erase_if(events_, [](const Event& ev) { return ev.ep == 0 && ev.kind != Event::Reset; });
    raise({Event::Setup, 0});
    return UsbReply::Ack;
}

namespace {
// How an endpoint in state `s` answers a packet; Ack: it takes it.
UsbReply answer(EpStatus s) {
    switch (s) {
    case EpStatus::Disabled: return UsbReply::NoAnswer;
    case EpStatus::Stall: return UsbReply::Stall;
    case EpStatus::Nak: return UsbReply::Nak;
    default: return UsbReply::Ack;
    }
}
}  // namespace

UsbReply UsbController::out(uint8_t addr, int ep, const uint8_t* data, size_t len) {
    if (!answers(addr) || ep >= kEndpoints) return UsbReply::NoAnswer;
    Endpoint& e = eps_[ep];
    if (const UsbReply r = answer(e.rx); r != UsbReply::Ack) return r;
    e.rx_buf.assign(data, data + std::min<size_t>(len, e.max));
    e.rx = EpStatus::Nak;
    raise({Event::Out, static_cast<uint8_t>(ep)});
    return UsbReply::Ack;
}

UsbReply UsbController::in(uint8_t addr, int ep, std::vector<uint8_t>& data) {
    if (!answers(addr) || ep >= kEndpoints) return UsbReply::NoAnswer;
    Endpoint& e = eps_[ep];
    if (const UsbReply r = answer(e.tx); r != UsbReply::Ack) return r;
    data = e.tx_buf;
    e.tx = EpStatus::Nak;
    raise({Event::In, static_cast<uint8_t>(ep)});
    return UsbReply::Ack;
}

void UsbController::bus_reset() {
    if (!powered_) return;
    eps_ = {};
    events_.clear();
    address_ = 0;
    raise({Event::Reset, 0});
}

}  // namespace sim
