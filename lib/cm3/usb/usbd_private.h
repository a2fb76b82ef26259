// Inside the USB device stack: the device record, the low-level driver
// contract a controller port implements, and the events a port reports up.
// Class code never includes this; it uses cm3/usbd.h.
#pragma once
#include "cm3/usbd.h"

// What a controller port provides. Endpoint addresses carry the direction in
// bit 7 (0x81 is endpoint 1 IN). Packet buffers are one packet each.
struct usbd_driver {
    // Powers the controller up, with every endpoint disabled.
    void (*init)(void);
    // Applies a device address (after the SET_ADDRESS status stage).
    void (*set_address)(uint8_t addr);
    // Opens an endpoint: OUT ones ready to receive, IN ones with nothing to send.
    void (*ep_setup)(uint8_t addr, uint8_t type, uint16_t max_size);
    // Closes every endpoint but 0 (bus reset, new configuration).
    void (*ep_reset)(void);
    // Clearing a stall also resets the endpoint's data toggle.
    void (*ep_stall_set)(uint8_t addr, uint8_t stall);
    uint8_t (*ep_stall_get)(uint8_t addr);
    // An OUT endpoint that NAKs takes no packet until cleared.
    void (*ep_nak_set)(uint8_t addr, uint8_t nak);
    // Queues a packet; returns 0 while the previous one is still queued.
    uint16_t (*ep_write_packet)(uint8_t addr, const void* buf, uint16_t len);
    // Copies the received packet (at most len bytes), re-arms the endpoint,
    // and returns the bytes copied (0 when none was waiting).
    uint16_t (*ep_read_packet)(uint8_t addr, void* buf, uint16_t len);
    // Reports each pending event through the usbd_event_* functions below.
    void (*poll)(usbd_device* dev);
    // Drops (true) or restores the bus connection where the port controls it.
    void (*disconnect)(bool disconnected);
};

// A port defines the operations above under these names (file-local) and
// its driver as `const usbd_driver st_usbfs_v1_usb_driver = USBD_PORT_DRIVER;`.
#define USBD_PORT_DRIVER                                                                                  \
    {                                                                                                     \
        .init = init, .set_address = set_address, .ep_setup = ep_setup, .ep_reset = ep_reset,             \
        .ep_stall_set = ep_stall_set, .ep_stall_get = ep_stall_get, .ep_nak_set = ep_nak_set,             \
        .ep_write_packet = ep_write_packet, .ep_read_packet = ep_read_packet, .poll = poll,               \
        .disconnect = disconnect,                                                                         \
    }

enum usbd_transaction { USB_TRANSACTION_IN, USB_TRANSACTION_OUT, USB_TRANSACTION_SETUP };

// Reported by a port's poll.
void usbd_event_reset(usbd_device* dev);
void usbd_event_transfer(usbd_device* dev, uint8_t ep, enum usbd_transaction kind);

namespace usbd_internal {
constexpr int kEndpoints = 8;
constexpr int kCallbacks = 4;
constexpr uint16_t kEp0Size = 64;

enum class Ctrl : uint8_t { Idle, DataIn, LastDataIn, DataOut, StatusIn, StatusOut, Stalled };

struct ControlCallback {
    usbd_control_callback cb;
    uint8_t type, type_mask;
};

// The control transfer in flight.
struct Control {
    Ctrl state;
    usb_setup_data req;
    uint8_t* data;     // what is left to send, or where received data goes
    uint16_t len;      // bytes left to send, or bytes received so far
    bool needs_zlp;    // the data ends on a packet boundary before wLength
    usbd_control_complete_callback complete;
};
}  // namespace usbd_internal

struct usbd_device {
    const usbd_driver* driver;
    const usb_device_descriptor* desc;
    const uint8_t* config;
    const char* const* strings;
    int num_strings;
    uint8_t* ctrl_buf;
    uint16_t ctrl_buf_size;
    uint8_t current_address;
    uint8_t current_config;
    usbd_internal::Control control;
    usbd_endpoint_callback ep_callback[usbd_internal::kEndpoints][3];  // by usbd_transaction
    usbd_set_config_callback set_config[usbd_internal::kCallbacks];
    usbd_internal::ControlCallback control_cb[usbd_internal::kCallbacks];
};

// Control pipe and standard requests (usbd_control.cpp, usbd_standard.cpp).
void usbd_control_setup(usbd_device* dev);
void usbd_control_out(usbd_device* dev);
void usbd_control_in(usbd_device* dev);
enum usbd_request_return_codes usbd_standard_request(usbd_device* dev, usb_setup_data* req, uint8_t** buf,
                                                     uint16_t* len, usbd_control_complete_callback* complete);
