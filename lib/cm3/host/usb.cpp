// Host backend of the USB low-level driver: the same contract as the STM32
// port, over the simulated controller. Every call is a preemption point.
#include <string.h>

#include "../usb/usbd_private.h"
#include "access.h"

namespace {

using sim::EpStatus;

sim::UsbController& usb() { return cm3host::access().usb; }
int index(uint8_t addr) { return addr & 0x07; }
bool is_in(uint8_t addr) { return addr & 0x80; }

void init() {
    usb().power(true);
    usb().set_interrupts(true);
}

void set_address(uint8_t addr) { usb().set_address(addr); }

void ep_setup(uint8_t addr, uint8_t type, uint16_t max_size) {
    sim::UsbController& u = usb();
    const int ep = index(addr);
    // Endpoint 0 opens both directions at once; a second call changes nothing.
    if (ep == 0 && is_in(addr)) return;
    if (ep != 0 && u.max_size(ep) != 0) {
        if (is_in(addr)) u.set_tx(ep, EpStatus::Nak);
        else u.set_rx(ep, EpStatus::Valid);
        return;
    }
    u.open(ep, type, max_size);
    if (ep != 0) {
        if (is_in(addr)) u.set_rx(ep, EpStatus::Disabled);
        else u.set_tx(ep, EpStatus::Disabled);
    }
}

void ep_reset() { usb().close_all_but_0(); }

void ep_stall_set(uint8_t addr, uint8_t stall) {
    sim::UsbController& u = usb();
    const int ep = index(addr);
    if (is_in(addr)) u.set_tx(ep, stall ? EpStatus::Stall : EpStatus::Nak);
    else u.set_rx(ep, stall ? EpStatus::Stall : EpStatus::Valid);
}

uint8_t ep_stall_get(uint8_t addr) {
    sim::UsbController& u = usb();
    return (is_in(addr) ? u.tx(index(addr)) : u.rx(index(addr))) == EpStatus::Stall;
}

void ep_nak_set(uint8_t addr, uint8_t nak) {
    if (is_in(addr)) return;
    usb().set_rx(index(addr), nak ? EpStatus::Nak : EpStatus::Valid);
}

uint16_t ep_write_packet(uint8_t addr, const void* buf, uint16_t len) {
    sim::UsbController& u = usb();
    const int ep = index(addr);
    if (u.tx(ep) == EpStatus::Valid) return 0;
    u.write(ep, static_cast<const uint8_t*>(buf), len);
    return len;
}

uint16_t ep_read_packet(uint8_t addr, void* buf, uint16_t len) {
    sim::UsbController& u = usb();
    const int ep = index(addr);
    if (u.rx(ep) != EpStatus::Nak) return 0;
    const std::vector<uint8_t>& data = u.received(ep);
    const uint16_t n = static_cast<uint16_t>(data.size() < len ? data.size() : len);
    if (n) memcpy(buf, data.data(), n);
    u.set_rx(ep, EpStatus::Valid);
    return n;
}

// One event a call, as the STM32 port serves them: the controller raises
// the interrupt again while more are waiting.
void poll(usbd_device* dev) {
    sim::UsbController::Event e;
    if (!usb().next_event(e)) return;
    switch (e.kind) {
    case sim::UsbController::Event::Reset: return usbd_event_reset(dev);
    case sim::UsbController::Event::Setup: return usbd_event_transfer(dev, 0, USB_TRANSACTION_SETUP);
    case sim::UsbController::Event::Out: return usbd_event_transfer(dev, e.ep, USB_TRANSACTION_OUT);
    case sim::UsbController::Event::In: return usbd_event_transfer(dev, e.ep, USB_TRANSACTION_IN);
    }
}

void disconnect(bool disconnected) { usb().power(!disconnected); }

}  // namespace

const usbd_driver st_usbfs_v1_usb_driver = USBD_PORT_DRIVER;
