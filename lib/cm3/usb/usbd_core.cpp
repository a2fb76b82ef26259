// USB device core: the one device record, event dispatch from the port to
// the control pipe and the class endpoints, and the endpoint calls of class
// code, passed through to the port.
#include <string.h>

#include "usbd_private.h"

using namespace usbd_internal;

namespace {
// Holds all state of the stack. The port's poll reports resets and transfers through the
// usbd_event_ functions, which route endpoint 0 to the control pipe and the rest to callbacks.
// Class code goes the other way, through the usbd_ep_ calls to the driver.
usbd_device g_device;
constexpr uint8_t kEpIndex = 0x7f;
}  // namespace

usbd_device* usbd_init(const usbd_driver* driver, const usb_device_descriptor* dev_desc, const uint8_t* config,
                       const char* const* strings, int num_strings, uint8_t* control_buffer,
                       uint16_t control_buffer_size) {
    usbd_device* dev = &g_device;
    // Wipes the registered callbacks too, so register them after this call. Descriptors, strings
    // and the control buffer are kept as pointers and must outlive the device.
    memset(dev, 0, sizeof *dev);
    dev->driver = driver;
    dev->desc = dev_desc;
    dev->config = config;
    dev->strings = strings;
    dev->num_strings = num_strings;
    dev->ctrl_buf = control_buffer;
    dev->ctrl_buf_size = control_buffer_size;
    // Last, so that the record is complete before the port can report events.
    driver->init();
    return dev;
}

void usbd_poll(usbd_device* dev) { dev->driver->poll(dev); }

void usbd_disconnect(usbd_device* dev, bool disconnected) {
    // The only driver entry that may be null.
    if (dev->driver->disconnect) dev->driver->disconnect(disconnected);
}

// Bus reset: address 0, unconfigured, only the control endpoint open.
void usbd_event_reset(usbd_device* dev) {
    dev->current_address = 0;
    dev->current_config = 0;
    dev->control.state = Ctrl::Idle;
    // Closes the other endpoints and frees their packet memory before endpoint 0 opens again.
    // Class callbacks stay stored.
    dev->driver->ep_reset();
    dev->driver->ep_setup(0x00, USB_ENDPOINT_ATTR_CONTROL, dev->desc->bMaxPacketSize0);
    dev->driver->ep_setup(0x80, USB_ENDPOINT_ATTR_CONTROL, dev->desc->bMaxPacketSize0);
    // In the STM32F1 port this also sets the enable bit, so the device answers only once endpoint
    // 0 is ready.
    dev->driver->set_address(0);
}

void usbd_event_transfer(usbd_device* dev, uint8_t ep, enum usbd_transaction kind) {
    ep &= 0x0f;
    if (ep == 0) {
        if (kind == USB_TRANSACTION_SETUP) usbd_control_setup(dev);
        else if (kind == USB_TRANSACTION_OUT) usbd_control_out(dev);
        else usbd_control_in(dev);
        return;
    }
    if (ep >= kEndpoints) return;
    // Callbacks see the full address: an IN transfer on endpoint 2 reports 0x82. An empty slot
    // drops the event.
    if (usbd_endpoint_callback cb = dev->ep_callback[ep][kind]) cb(dev, kind == USB_TRANSACTION_IN ? ep | 0x80 : ep);
}

void usbd_ep_setup(usbd_device* dev, uint8_t addr, uint8_t type, uint16_t max_size, usbd_endpoint_callback cb) {
    const uint8_t ep = addr & kEpIndex;
    // Endpoint 0 belongs to the control pipe and cannot be taken over.
    if (ep == 0 || ep >= kEndpoints) return;
    // Stored before the endpoint opens, so its first transfer finds the callback.
    dev->ep_callback[ep][addr & 0x80 ? USB_TRANSACTION_IN : USB_TRANSACTION_OUT] = cb;
    dev->driver->ep_setup(addr, type, max_size);
}

uint16_t usbd_ep_write_packet(usbd_device* dev, uint8_t addr, const void* buf, uint16_t len) {
    // The STM32F1 port returns 0 while the previous packet is still waiting to go; the caller must
    // then try again.
    return dev->driver->ep_write_packet(addr, buf, len);
}

uint16_t usbd_ep_read_packet(usbd_device* dev, uint8_t addr, void* buf, uint16_t len) {
    return dev->driver->ep_read_packet(addr, buf, len);
}

void usbd_ep_stall_set(usbd_device* dev, uint8_t addr, uint8_t stall) { dev->driver->ep_stall_set(addr, stall); }
uint8_t usbd_ep_stall_get(usbd_device* dev, uint8_t addr) { return dev->driver->ep_stall_get(addr); }
void usbd_ep_nak_set(usbd_device* dev, uint8_t addr, uint8_t nak) { dev->driver->ep_nak_set(addr, nak); }

int usbd_register_set_config_callback(usbd_device* dev, usbd_set_config_callback cb) {
    for (usbd_set_config_callback& slot : dev->set_config) {
        // Slots fill from the front, so a repeat is found before a free slot and is not stored
        // twice.
        if (slot == cb) return 0;
        if (!slot) {
            slot = cb;
            return 0;
        }
    }
    return -1;
}

int usbd_register_control_callback(usbd_device* dev, uint8_t type, uint8_t type_mask, usbd_control_callback cb) {
    for (ControlCallback& slot : dev->control_cb) {
        // All three values must match: one callback may hold several slots for different request
        // types.
        if (slot.cb == cb && slot.type == type && slot.type_mask == type_mask) return 0;
        if (!slot.cb) {
            // Slot order is the order in which the control pipe offers requests.
            slot = {cb, type, type_mask};
            return 0;
        }
    }
    // The table is full and nothing was stored.
    return -1;
}
