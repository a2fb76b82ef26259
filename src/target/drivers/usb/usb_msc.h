// Bulk-only mass-storage transport with the small SCSI command set a
// computer needs, over two bulk endpoints and one packet buffer. All of it
// runs in the USB interrupt.
#pragma once
#include "cm3/usbd.h"
#include "common.h"

// Operations on the medium: 0 on success.
typedef int (*msc_block_op)(u32 block, u8* buffer, u16 offset, u16 length);
typedef int (*msc_write_op)(u32 block, const u8* buffer, u16 offset, u16 length);

struct sbc_sense_info {
    u8 key, asc, ascq;
};

enum msc_state : u8 {
    MSC_IDLE = 0,       // waiting for a command block
    MSC_SEND_DATA = 1,
    MSC_RECV_DATA = 2,
    MSC_STATUS_SENT = 3,
    MSC_ERROR = 4,      // both endpoints stalled until reset recovery
};

struct usbd_mass_storage {
    usbd_device* usbd_dev;
    u8 ep_in, ep_in_size, ep_out, ep_out_size;
    const char* vendor_id;
    const char* product_id;
    const char* product_revision_level;
    msc_block_op read_block;
    msc_write_op write_block;
    u32 block_count;
    u8 state;
    u8 lun;
    u8 data_dir;
    u8 cbwcb_len;
    u8 cbw_tag[4];
    u8 cbwcb[16];
    u32 data_want;
    u32 block_cur;
    u16 block_cur_offset;
    u32 block_end;
    u16 block_size;
    u16 cache_cnt, cache_pos;
    u8 cache_buf[64];
    sbc_sense_info sense;
    // Asked before every WRITE and MODE SENSE; null: never protected.
    int (*write_protected)(void);
};

extern usbd_mass_storage msc;

void usb_msc_init2(usbd_device* dev, u8 ep_in, u8 ep_in_size, u8 ep_out, u8 ep_out_size, const char* vendor,
                   const char* product, const char* revision, u16 block_size, u32 block_count,
                   msc_block_op read_block, msc_write_op write_block);
