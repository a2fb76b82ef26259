// The control pipe (endpoint 0): SETUP, an optional data stage in packets of
// the endpoint's size, then the status stage in the other direction. A
// request nobody answers stalls both directions until the next SETUP.
#include <string.h>

#include "usbd_private.h"

using namespace usbd_internal;

namespace {

uint16_t ep0_size(const usbd_device* dev) { return dev->desc->bMaxPacketSize0; }

void stall(usbd_device* dev) {
    dev->driver->ep_stall_set(0x00, 1);
    dev->driver->ep_stall_set(0x80, 1);
    dev->control.state = Ctrl::Stalled;
}

void send_chunk(usbd_device* dev) {
    Control& c = dev->control;
    const uint16_t n = c.len < ep0_size(dev) ? c.len : ep0_size(dev);
    dev->driver->ep_write_packet(0x80, c.data, n);
    c.data += n;
    c.len = static_cast<uint16_t>(c.len - n);
    // A short packet ends the data stage; a full one at the end of a shorter
    // answer than asked for needs a zero-length packet after it.
    if (c.len == 0 && !(n == ep0_size(dev) && c.needs_zlp)) c.state = Ctrl::LastDataIn;
    else c.state = Ctrl::DataIn;
    if (c.len == 0 && n == ep0_size(dev)) c.needs_zlp = false;
}

// Class callbacks first, in their order, then the standard requests.
usbd_request_return_codes dispatch(usbd_device* dev, uint8_t** buf, uint16_t* len) {
    Control& c = dev->control;
    for (const ControlCallback& cb : dev->control_cb) {
        if (!cb.cb || (c.req.bmRequestType & cb.type_mask) != cb.type) continue;
        const usbd_request_return_codes r = cb.cb(dev, &c.req, buf, len, &c.complete);
        if (r != USBD_REQ_NEXT_CALLBACK) return r;
    }
    if ((c.req.bmRequestType & USB_REQ_TYPE_TYPE) != USB_REQ_TYPE_STANDARD) return USBD_REQ_NOTSUPP;
    return usbd_standard_request(dev, &c.req, buf, len, &c.complete);
}

void answer(usbd_device* dev) {
    Control& c = dev->control;
    uint8_t* buf = dev->ctrl_buf;
    uint16_t len = c.req.bmRequestType & USB_REQ_TYPE_IN ? c.req.wLength : c.len;
    if (dispatch(dev, &buf, &len) != USBD_REQ_HANDLED) return stall(dev);
    if (c.req.bmRequestType & USB_REQ_TYPE_IN && c.req.wLength) {
        if (len > c.req.wLength) len = c.req.wLength;
        c.data = buf;
        c.len = len;
        c.needs_zlp = len < c.req.wLength;
        return send_chunk(dev);
    }
    dev->driver->ep_write_packet(0x80, nullptr, 0);
    c.state = Ctrl::StatusIn;
}

}  // namespace

void usbd_control_setup(usbd_device* dev) {
    Control& c = dev->control;
    c.complete = nullptr;
    c.len = 0;
    if (dev->driver->ep_read_packet(0x00, &c.req, sizeof c.req) != sizeof c.req) return stall(dev);
    dev->driver->ep_stall_set(0x00, 0);
    dev->driver->ep_stall_set(0x80, 0);
    const bool data_out = !(c.req.bmRequestType & USB_REQ_TYPE_IN) && c.req.wLength;
    if (!data_out) return answer(dev);
    if (c.req.wLength > dev->ctrl_buf_size) return stall(dev);
    c.state = Ctrl::DataOut;
}

void usbd_control_out(usbd_device* dev) {
    Control& c = dev->control;
    if (c.state != Ctrl::DataOut) {
        // The status stage of a read, or the host ending it early.
        dev->driver->ep_read_packet(0x00, nullptr, 0);
        if ((c.state == Ctrl::StatusOut || c.state == Ctrl::DataIn || c.state == Ctrl::LastDataIn) && c.complete)
            c.complete(dev, &c.req);
        if (c.state != Ctrl::Stalled) c.state = Ctrl::Idle;
        return;
    }
    const uint16_t room = static_cast<uint16_t>(c.req.wLength - c.len);
    const uint16_t n = dev->driver->ep_read_packet(0x00, dev->ctrl_buf + c.len, room);
    c.len = static_cast<uint16_t>(c.len + n);
    if (c.len == c.req.wLength || n < ep0_size(dev)) answer(dev);
}

void usbd_control_in(usbd_device* dev) {
    Control& c = dev->control;
    switch (c.state) {
    case Ctrl::DataIn:
        return send_chunk(dev);
    case Ctrl::LastDataIn:
        c.state = Ctrl::StatusOut;
        return;
    case Ctrl::StatusIn:
        if (c.complete) c.complete(dev, &c.req);
        c.state = Ctrl::Idle;
        return;
    default:
        return;
    }
}
