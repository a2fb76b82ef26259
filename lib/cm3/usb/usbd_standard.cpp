// Standard requests (USB 2.0, 9.4) for a device with one configuration:
// descriptors (strings turned from UTF-8 into UTF-16), address,
// configuration, interface, status and endpoint halt.
#include <string.h>

#include "usbd_private.h"

using namespace usbd_internal;

namespace {

using Result = usbd_request_return_codes;

// The configuration data must start with its configuration descriptor, since the header fields are
// read in place.
const usb_config_descriptor* config_desc(const usbd_device* dev) {
    return reinterpret_cast<const usb_config_descriptor*>(dev->config);
}

// Decodes one UTF-8 character (at most three bytes: the basic plane);
// a malformed byte stands for itself.
uint16_t next_utf16(const uint8_t*& p) {
    const uint8_t b = *p++;
    // Each look ahead stops at the terminating 0, which is no continuation byte, so p[1] is read
    // only once p[0] has passed. Example: E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    if (b >= 0xE0 && (p[0] & 0xC0) == 0x80 && (p[1] & 0xC0) == 0x80) {
        const uint16_t c = static_cast<uint16_t>(((b & 0x0f) << 12) | ((p[0] & 0x3f) << 6) | (p[1] & 0x3f));
        p += 2;
        return c;
    }
    // Two-byte form: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (b >= 0xC0 && (p[0] & 0xC0) == 0x80) return static_cast<uint16_t>(((b & 0x1f) << 6) | (*p++ & 0x3f));
    return b;
}

// Builds the text in the control buffer, so it lasts only until that buffer is used again. Index 0
// answers from a constant table, which the caller must not write to.
Result string_descriptor(usbd_device* dev, uint8_t index, uint8_t** buf, uint16_t* len) {
    uint8_t* out = dev->ctrl_buf;
    if (index == 0) {  // the language list: English (United States)
        static const uint8_t langs[] = {4, USB_DT_STRING, 0x09, 0x04};
        *buf = const_cast<uint8_t*>(langs);
        *len = sizeof langs;
        return USBD_REQ_HANDLED;
    }
    // Requests count strings from 1, the table from 0: index 1 is strings[0]. Two bytes are needed
    // for the header alone.
    if (index > dev->num_strings || dev->ctrl_buf_size < 2) return USBD_REQ_NOTSUPP;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(dev->strings[index - 1]);
    uint16_t n = 2;
    // Each turn needs room for a whole UTF-16 unit, so a long string is cut between characters.
    // The length must also fit its one-byte field: n stays even and stops at 254, which is 126
    // units after the header.
    while (*p && n + 2 <= dev->ctrl_buf_size && n + 2 <= 0xff) {
        const uint16_t c = next_utf16(p);
        out[n++] = static_cast<uint8_t>(c);
        out[n++] = static_cast<uint8_t>(c >> 8);
    }
    // The header goes in last because the length is known only now: two characters give 2 + 2 * 2
    // = 6.
    out[0] = static_cast<uint8_t>(n);
    out[1] = USB_DT_STRING;
    *buf = out;
    *len = n;
    return USBD_REQ_HANDLED;
}

// wValue holds the type in its high byte and the index in its low byte: 0x0302 asks for string 2.
// The lengths set here are full ones, not cut to wLength.
Result get_descriptor(usbd_device* dev, const usb_setup_data* req, uint8_t** buf, uint16_t* len) {
    const uint8_t type = static_cast<uint8_t>(req->wValue >> 8), index = static_cast<uint8_t>(req->wValue);
    switch (type) {
    case USB_DT_DEVICE:
        *buf = reinterpret_cast<uint8_t*>(const_cast<usb_device_descriptor*>(dev->desc));
        *len = sizeof *dev->desc;
        return USBD_REQ_HANDLED;
    case USB_DT_CONFIGURATION:
        // wTotalLength covers the configuration descriptor and all that follows it, so the data
        // must lie in one piece.
        if (index != 0) return USBD_REQ_NOTSUPP;
        *buf = const_cast<uint8_t*>(dev->config);
        *len = config_desc(dev)->wTotalLength;
        return USBD_REQ_HANDLED;
    case USB_DT_STRING:
        return string_descriptor(dev, index, buf, len);
    default:  // a full-speed-only device has no device qualifier
        return USBD_REQ_NOTSUPP;
    }
}

// Runs as the completion callback set by device_request, so the request must still hold its wValue
// by then.
void apply_address(usbd_device* dev, usb_setup_data* req) {
    dev->current_address = static_cast<uint8_t>(req->wValue & 0x7f);
    dev->driver->set_address(dev->current_address);
}

Result set_configuration(usbd_device* dev, const usb_setup_data* req) {
    const uint16_t value = req->wValue;
    // The refusal comes before any state changes, so a wrong value leaves the current
    // configuration running. Value 0 is accepted and deconfigures the device.
    if (value != 0 && value != config_desc(dev)->bConfigurationValue) return USBD_REQ_NOTSUPP;
    dev->current_config = static_cast<uint8_t>(value);
    // Endpoints are closed and their callbacks dropped before the class callbacks run; done
    // afterwards, this would wipe whatever those had set up for the new configuration.
    dev->driver->ep_reset();
    for (auto& cbs : dev->ep_callback) cbs[USB_TRANSACTION_IN] = cbs[USB_TRANSACTION_OUT] = nullptr;
    if (value)
        for (usbd_set_config_callback cb : dev->set_config)
            if (cb) cb(dev, value);
    return USBD_REQ_HANDLED;
}

// Short answers are written through *buf, which must arrive pointing at two or more writable
// bytes; descriptor requests redirect it instead.
Result device_request(usbd_device* dev, usb_setup_data* req, uint8_t** buf, uint16_t* len,
                      usbd_control_complete_callback* complete) {
    switch (req->bRequest) {
    case USB_REQ_GET_DESCRIPTOR:
        return get_descriptor(dev, req, buf, len);
    case USB_REQ_SET_ADDRESS:
        *complete = apply_address;  // the status stage still goes to address 0
        return USBD_REQ_HANDLED;
    case USB_REQ_SET_CONFIGURATION:
        return set_configuration(dev, req);
    case USB_REQ_GET_CONFIGURATION:
        (*buf)[0] = dev->current_config;
        *len = 1;
        return USBD_REQ_HANDLED;
    case USB_REQ_GET_STATUS:
        (*buf)[0] = config_desc(dev)->bmAttributes & USB_CONFIG_ATTR_SELF_POWERED ? 1 : 0;
        (*buf)[1] = 0;
        *len = 2;
        return USBD_REQ_HANDLED;
    default:
        return USBD_REQ_NOTSUPP;
    }
}

// Nothing here looks at wIndex, so every interface number gets the same answer.
Result interface_request(usbd_device* dev, usb_setup_data* req, uint8_t** buf, uint16_t* len) {
    if (!dev->current_config) return USBD_REQ_NOTSUPP;
    switch (req->bRequest) {
    case USB_REQ_GET_INTERFACE:
        (*buf)[0] = 0;
        *len = 1;
        return USBD_REQ_HANDLED;
    case USB_REQ_SET_INTERFACE:  // one alternate setting only
        return req->wValue == 0 ? USBD_REQ_HANDLED : USBD_REQ_NOTSUPP;
    case USB_REQ_GET_STATUS:
        (*buf)[0] = (*buf)[1] = 0;
        *len = 2;
        return USBD_REQ_HANDLED;
    default:
        return USBD_REQ_NOTSUPP;
    }
}

Result endpoint_request(usbd_device* dev, usb_setup_data* req, uint8_t** buf, uint16_t* len) {
    const uint8_t ep = static_cast<uint8_t>(req->wIndex);
    // The mask drops the direction bit: 0x81 is checked as 1. Numbers 8 to 15 are refused before
    // they reach the driver.
    if ((ep & 0x0f) >= kEndpoints) return USBD_REQ_NOTSUPP;
    switch (req->bRequest) {
    case USB_REQ_CLEAR_FEATURE:
    case USB_REQ_SET_FEATURE:
        if (req->wValue != USB_FEAT_ENDPOINT_HALT) return USBD_REQ_NOTSUPP;
        dev->driver->ep_stall_set(ep, req->bRequest == USB_REQ_SET_FEATURE);
        return USBD_REQ_HANDLED;
    case USB_REQ_GET_STATUS:
        (*buf)[0] = dev->driver->ep_stall_get(ep);
        (*buf)[1] = 0;
        *len = 2;
        return USBD_REQ_HANDLED;
    default:
        return USBD_REQ_NOTSUPP;
    }
}

}  // namespace

// Dispatches on the recipient bits alone and does not check the request's type, so the caller must
// have sorted out class and vendor requests.
usbd_request_return_codes usbd_standard_request(usbd_device* dev, usb_setup_data* req, uint8_t** buf,
                                                uint16_t* len, usbd_control_complete_callback* complete) {
    switch (req->bmRequestType & USB_REQ_TYPE_RECIPIENT) {
    case USB_REQ_TYPE_DEVICE:
        return device_request(dev, req, buf, len, complete);
    case USB_REQ_TYPE_INTERFACE:
        return interface_request(dev, req, buf, len);
    case USB_REQ_TYPE_ENDPOINT:
        return endpoint_request(dev, req, buf, len);
    default:
        return USBD_REQ_NOTSUPP;
    }
}
