// The transmitter as a removable disk: its descriptors, and blocks that are
// the flash chip's 4096-byte sectors, read and written through the flash
// driver (so the computer sees the complemented, logical bytes).
#include "datalog.h"
#include "target/drivers/filesystems/file.h"
#include "target/drivers/storage/spi_flash.h"
#include "target/drivers/usb/usb.h"
#include "target/drivers/usb/usb_msc.h"
#include "version.h"

namespace {

// One block is exactly one erase sector, so rewriting a block never disturbs its neighbours.
constexpr u16 kBlockSize = 4096;
// Bit 7 of an endpoint address gives the direction: 0x81 is endpoint 1 towards the computer, 0x02
// is endpoint 2 from it.
constexpr u8 kEpIn = 0x81, kEpOut = 0x02, kPacket = 64;

const usb_device_descriptor kDevice = {
    .bLength = sizeof(usb_device_descriptor), .bDescriptorType = USB_DT_DEVICE, .bcdUSB = 0x0200,
    .bDeviceClass = 0, .bDeviceSubClass = 0, .bDeviceProtocol = 0, .bMaxPacketSize0 = 64,
    .idVendor = 0x0483, .idProduct = 0x5720, .bcdDevice = 0x0200,
    .iManufacturer = 1, .iProduct = 2, .iSerialNumber = 3, .bNumConfigurations = 1,
};

// Packed because the whole struct goes to the computer as one run of bytes; wTotalLength covers
// all of it, by the USB standard 9 + 9 + 2 * 7 = 32 bytes.
struct __attribute__((packed)) Configuration {
    usb_config_descriptor config;
    usb_interface_descriptor iface;
    usb_endpoint_descriptor ep[2];
};

const Configuration kConfig = {
    .config = {.bLength = sizeof(usb_config_descriptor), .bDescriptorType = USB_DT_CONFIGURATION,
               .wTotalLength = sizeof(Configuration), .bNumInterfaces = 1, .bConfigurationValue = 1,
               .iConfiguration = 0, .bmAttributes = USB_CONFIG_ATTR_DEFAULT | USB_CONFIG_ATTR_SELF_POWERED,
               .bMaxPower = 0x32},
    .iface = {.bLength = sizeof(usb_interface_descriptor), .bDescriptorType = USB_DT_INTERFACE,
              .bInterfaceNumber = 0, .bAlternateSetting = 0, .bNumEndpoints = 2,
              .bInterfaceClass = 0x08,      // mass storage
              .bInterfaceSubClass = 0x06,   // SCSI transparent command set
              .bInterfaceProtocol = 0x50,   // bulk-only transport
              .iInterface = 0},
    .ep = {{.bLength = sizeof(usb_endpoint_descriptor), .bDescriptorType = USB_DT_ENDPOINT,
            .bEndpointAddress = kEpIn, .bmAttributes = USB_ENDPOINT_ATTR_BULK, .wMaxPacketSize = kPacket,
            .bInterval = 0},
           {.bLength = sizeof(usb_endpoint_descriptor), .bDescriptorType = USB_DT_ENDPOINT,
            .bEndpointAddress = kEpOut, .bmAttributes = USB_ENDPOINT_ATTR_BULK, .wMaxPacketSize = kPacket,
            .bInterval = 0}},
};

// The order matters: descriptor string indexes count from 1, so iManufacturer, iProduct and
// iSerialNumber pick these entries in turn.
const char* const kStrings[] = {"QuorvanelTx", "Quorvanel Disk", QuorvanelVersion};

u8 control_buffer[128];

int flash_protected(void) { return SPIFlash_WriteProtected(); }

}  // namespace

// Block 3 at offset 512 reads from flash address 3 * 4096 + 512 = 12800. The flash driver reports
// no status, so the result is 0 in every case.
int MSC_Read(u32 block, u8* buffer, u16 offset, u16 length) {
    SPIFlash_ReadBytes(block * kBlockSize + offset, length, buffer);
    return 0;
}

int MSC_Write(u32 block, const u8* buffer, u16 offset, u16 length) {
    // The piece at offset 0 erases the whole sector, so it must come first and the rest of the
    // block must follow. Later pieces are programmed without an erase, which can only turn logical
    // 0 bits into 1 bits.
    if (offset == 0) SPIFlash_EraseSector(block * kBlockSize);
    SPIFlash_WriteBytes(block * kBlockSize + offset, length, buffer);
    return 0;
}

// Mass_Block_Count is read here once, so the flash chip must have been detected before this call;
// an unrecognised chip gives a disk of 0 blocks.
void MSC_Enable(void) {
    USB_Enable(1);
    usbd_device* dev = usbd_init(&st_usbfs_v1_usb_driver, &kDevice, reinterpret_cast<const u8*>(&kConfig), kStrings,
                                 3, control_buffer, sizeof control_buffer);
    usb_msc_init2(dev, kEpIn, kPacket, kEpOut, kPacket, "ST", "SD Flash Disk", "1.0", kBlockSize,
                  Mass_Block_Count, MSC_Read, MSC_Write);
    // A function rather than a fixed flag, so a later SPIFlash_BlockWriteEnable shows up at the
    // next query.
    msc.write_protected = flash_protected;
}

void MSC_Disable(void) {
    USB_Disable();
    if (msc.usbd_dev) usbd_disconnect(msc.usbd_dev, true);
    // The computer may have rewritten the volume, so the file system is set up afresh, and the
    // data log after it.
    FS_Init();
    DATALOG_Init();
}
