// USB full-speed device stack: descriptors, the control pipe with its standard
// requests, and packet-level endpoint access for class code. The core is
// shared; a low-level driver (usbd_driver.h) serves one controller: the
// STM32F103 USB peripheral on the part, the simulated controller on the host.
#pragma once
#include "cm3/common.h"

// Request and descriptor codes (USB 2.0, chapter 9).
enum : uint8_t {
    USB_REQ_GET_STATUS = 0, USB_REQ_CLEAR_FEATURE = 1, USB_REQ_SET_FEATURE = 3,
    USB_REQ_SET_ADDRESS = 5, USB_REQ_GET_DESCRIPTOR = 6, USB_REQ_GET_CONFIGURATION = 8,
    USB_REQ_SET_CONFIGURATION = 9, USB_REQ_GET_INTERFACE = 10, USB_REQ_SET_INTERFACE = 11,
};
enum : uint8_t {
    USB_DT_DEVICE = 1, USB_DT_CONFIGURATION = 2, USB_DT_STRING = 3, USB_DT_INTERFACE = 4,
    USB_DT_ENDPOINT = 5, USB_DT_DEVICE_QUALIFIER = 6,
};
// bmRequestType fields.
enum : uint8_t {
    USB_REQ_TYPE_IN = 0x80,
    USB_REQ_TYPE_STANDARD = 0x00, USB_REQ_TYPE_CLASS = 0x20, USB_REQ_TYPE_VENDOR = 0x40,
    USB_REQ_TYPE_TYPE = 0x60,
    USB_REQ_TYPE_DEVICE = 0x00, USB_REQ_TYPE_INTERFACE = 0x01, USB_REQ_TYPE_ENDPOINT = 0x02,
    USB_REQ_TYPE_RECIPIENT = 0x1f,
};
enum : uint8_t { USB_FEAT_ENDPOINT_HALT = 0 };
enum : uint8_t {
    USB_ENDPOINT_ATTR_CONTROL = 0, USB_ENDPOINT_ATTR_ISOCHRONOUS = 1,
    USB_ENDPOINT_ATTR_BULK = 2, USB_ENDPOINT_ATTR_INTERRUPT = 3,
};
enum : uint8_t { USB_CONFIG_ATTR_DEFAULT = 0x80, USB_CONFIG_ATTR_SELF_POWERED = 0x40 };

struct __attribute__((packed)) usb_setup_data {
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
};
static_assert(sizeof(usb_setup_data) == 8, "a SETUP packet is 8 bytes");

struct __attribute__((packed)) usb_device_descriptor {
    uint8_t bLength, bDescriptorType;
    uint16_t bcdUSB;
    uint8_t bDeviceClass, bDeviceSubClass, bDeviceProtocol, bMaxPacketSize0;
    uint16_t idVendor, idProduct, bcdDevice;
    uint8_t iManufacturer, iProduct, iSerialNumber, bNumConfigurations;
};
static_assert(sizeof(usb_device_descriptor) == 18, "device descriptor layout");

struct __attribute__((packed)) usb_config_descriptor {
    uint8_t bLength, bDescriptorType;
    uint16_t wTotalLength;
    uint8_t bNumInterfaces, bConfigurationValue, iConfiguration, bmAttributes, bMaxPower;
};
struct __attribute__((packed)) usb_interface_descriptor {
    uint8_t bLength, bDescriptorType, bInterfaceNumber, bAlternateSetting, bNumEndpoints;
    uint8_t bInterfaceClass, bInterfaceSubClass, bInterfaceProtocol, iInterface;
};
struct __attribute__((packed)) usb_endpoint_descriptor {
    uint8_t bLength, bDescriptorType, bEndpointAddress, bmAttributes;
    uint16_t wMaxPacketSize;
    uint8_t bInterval;
};
static_assert(sizeof(usb_config_descriptor) == 9 && sizeof(usb_interface_descriptor) == 9 &&
                  sizeof(usb_endpoint_descriptor) == 7,
              "descriptor layouts");

struct usbd_device;
struct usbd_driver;

// The on-chip full-speed controller (the simulated one on the host).
extern const usbd_driver st_usbfs_v1_usb_driver;

enum usbd_request_return_codes { USBD_REQ_NOTSUPP = 0, USBD_REQ_HANDLED = 1, USBD_REQ_NEXT_CALLBACK = 2 };

typedef void (*usbd_endpoint_callback)(usbd_device* dev, uint8_t ep);
typedef void (*usbd_set_config_callback)(usbd_device* dev, uint16_t wValue);
typedef void (*usbd_control_complete_callback)(usbd_device* dev, usb_setup_data* req);
// Answers a request: for data to the host point *buf at it and set *len (the
// core cuts it to wLength); data from the host is in *buf, *len bytes.
typedef enum usbd_request_return_codes (*usbd_control_callback)(usbd_device* dev, usb_setup_data* req,
                                                                 uint8_t** buf, uint16_t* len,
                                                                 usbd_control_complete_callback* complete);

// `config` is the whole configuration descriptor (wTotalLength bytes: the
// configuration, its interfaces and endpoints); `strings` are UTF-8 texts for
// string indexes 1..num_strings, sent as UTF-16. The control buffer holds the
// data stage of a request to the device and the strings sent.
usbd_device* usbd_init(const usbd_driver* driver, const usb_device_descriptor* dev_desc, const uint8_t* config,
                       const char* const* strings, int num_strings, uint8_t* control_buffer,
                       uint16_t control_buffer_size);
// Serves every pending controller event; call from the USB interrupt.
void usbd_poll(usbd_device* dev);
void usbd_disconnect(usbd_device* dev, bool disconnected);

// Class code: endpoints of the active configuration. Callbacks run in
// usbd_poll: OUT endpoints when a packet arrived, IN ones when the last packet
// written was taken by the host.
void usbd_ep_setup(usbd_device* dev, uint8_t addr, uint8_t type, uint16_t max_size, usbd_endpoint_callback cb);
uint16_t usbd_ep_write_packet(usbd_device* dev, uint8_t addr, const void* buf, uint16_t len);
uint16_t usbd_ep_read_packet(usbd_device* dev, uint8_t addr, void* buf, uint16_t len);
void usbd_ep_stall_set(usbd_device* dev, uint8_t addr, uint8_t stall);
uint8_t usbd_ep_stall_get(usbd_device* dev, uint8_t addr);
void usbd_ep_nak_set(usbd_device* dev, uint8_t addr, uint8_t nak);

// At most 4 of each; a full table refuses (returns -1).
int usbd_register_set_config_callback(usbd_device* dev, usbd_set_config_callback cb);
// For the requests whose bmRequestType & type_mask == type.
int usbd_register_control_callback(usbd_device* dev, uint8_t type, uint8_t type_mask, usbd_control_callback cb);
