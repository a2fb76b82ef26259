// Bulk-only transport: a 31-byte command block on the OUT endpoint, an
// optional data phase in 64-byte packets, a 13-byte status on the IN
// endpoint. One packet buffer serves commands, data and status; blocks
// stream between the endpoints and the medium a packet at a time.
#include "target/drivers/usb/usb_msc.h"

#include <string.h>

usbd_mass_storage msc;

namespace {

constexpr u8 kCbwLen = 31, kCswLen = 13;
constexpr u8 kCbwSignature[4] = {'U', 'S', 'B', 'C'}, kCswSignature[4] = {'U', 'S', 'B', 'S'};
enum : u8 {
    SCSI_TEST_UNIT_READY = 0x00, SCSI_REQUEST_SENSE = 0x03, SCSI_FORMAT_UNIT = 0x04, SCSI_INQUIRY = 0x12,
    SCSI_MODE_SENSE_6 = 0x1A, SCSI_SEND_DIAGNOSTIC = 0x1D, SCSI_READ_FORMAT_CAPACITIES = 0x23,
    SCSI_READ_CAPACITY_10 = 0x25, SCSI_READ_10 = 0x28, SCSI_WRITE_10 = 0x2A,
};
enum : u8 { SENSE_NOT_READY = 2, SENSE_ILLEGAL_REQUEST = 5, SENSE_DATA_PROTECT = 7 };
enum : u8 { ASC_INVALID_FIELD = 0x24, ASC_WRITE_PROTECTED = 0x27, ASC_MEDIUM_NOT_PRESENT = 0x3A };
enum : u8 { MSC_REQ_GET_MAX_LUN = 0xFE, MSC_REQ_BULK_ONLY_RESET = 0xFF };

u32 be32(const u8* p) { return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | p[2] << 8 | p[3]; }
u16 be16(const u8* p) { return static_cast<u16>(p[0] << 8 | p[1]); }
void put_be32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}
void put_be16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

void set_sense(u8 key, u8 asc) { msc.sense = {key, asc, 0}; }

// Back to waiting for a command block, as after power-on.
void reset_transport(void) {
    msc.state = MSC_IDLE;
    msc.data_want = msc.block_cur = msc.block_end = 0;
    msc.block_cur_offset = msc.cache_cnt = msc.cache_pos = 0;
    set_sense(0, 0);
}

void send_packet(void) {
    u16 n = static_cast<u16>(msc.cache_cnt - msc.cache_pos);
    if (n > msc.ep_in_size) n = msc.ep_in_size;
    msc.cache_pos = static_cast<u16>(msc.cache_pos + usbd_ep_write_packet(msc.usbd_dev, msc.ep_in,
                                                                          msc.cache_buf + msc.cache_pos, n));
}

void send_status(void) {
    u8* w = msc.cache_buf;
    memcpy(w, kCswSignature, 4);
    memcpy(w + 4, msc.cbw_tag, 4);
    memset(w + 8, 0, 4);  // residue
    w[12] = msc.sense.key ? 1 : 0;
    msc.cache_cnt = kCswLen;
    msc.cache_pos = 0;
    msc.state = MSC_STATUS_SENT;
    send_packet();
}

void fail(u8 key, u8 asc) {
    set_sense(key, asc);
    // A host that still means to send data is refused with a stall, so it
    // clears the halt and reads this status instead of losing it.
    if (!msc.data_dir && msc.data_want) usbd_ep_stall_set(msc.usbd_dev, msc.ep_out, 1);
    send_status();
}

// A malformed command block: both endpoints stay stalled until the host's
// reset recovery.
void stall_both(void) {
    usbd_ep_stall_set(msc.usbd_dev, msc.ep_in, 1);
    usbd_ep_stall_set(msc.usbd_dev, msc.ep_out, 1);
    msc.state = MSC_ERROR;
}

// Answers a command with `len` bytes, never more than the host asked for.
void send_data(const u8* data, u32 len) {
    if (len > msc.data_want) len = msc.data_want;
    if (len > sizeof msc.cache_buf) len = sizeof msc.cache_buf;
    if (!len) return send_status();
    memcpy(msc.cache_buf, data, len);
    msc.cache_cnt = static_cast<u16>(len);
    msc.cache_pos = 0;
    msc.block_cur = msc.block_end = 0;
    msc.state = MSC_SEND_DATA;
    send_packet();
}

void send_block_piece(void) {
    if (msc.read_block(msc.block_cur, msc.cache_buf, msc.block_cur_offset, msc.ep_in_size)) return stall_both();
    msc.cache_cnt = msc.ep_in_size;
    msc.cache_pos = 0;
    msc.block_cur_offset = static_cast<u16>(msc.block_cur_offset + msc.ep_in_size);
    if (msc.block_cur_offset >= msc.block_size) {
        ++msc.block_cur;
        msc.block_cur_offset = 0;
    }
    send_packet();
}

// Written so that block + count cannot wrap: the end is never computed
// before the start and the count are known to fit.
bool range_ok(u32 block, u32 count) {
    return count && block < msc.block_count && count <= msc.block_count - block;
}

bool set_range(void) {
    const u32 block = be32(msc.cbwcb + 2), count = be16(msc.cbwcb + 7);
    if (!range_ok(block, count)) {
        fail(SENSE_ILLEGAL_REQUEST, ASC_INVALID_FIELD);
        return false;
    }
    msc.block_cur = block;
    msc.block_end = block + count;
    msc.block_cur_offset = 0;
    return true;
}

bool write_protected(void) { return msc.write_protected && msc.write_protected(); }

void scsi_read_10(void) {
    if (!set_range()) return;
    set_sense(0, 0);
    msc.state = MSC_SEND_DATA;
    send_block_piece();
}

void scsi_write_10(void) {
    if (write_protected()) return fail(SENSE_DATA_PROTECT, ASC_WRITE_PROTECTED);
    if (!set_range()) return;
    set_sense(0, 0);
    msc.state = MSC_RECV_DATA;
}

void scsi_inquiry(void) {
    u8 d[36] = {0x00, 0x80, 0x02, 0x02, 0x20};
    const u8 alloc = msc.cbwcb[4];
    set_sense(0, 0);
    if (msc.cbwcb[1] & 1) {  // vital product data: none
        const u8 none[5] = {};
        return send_data(none, alloc < 5 ? alloc : 5);
    }
    struct Field {
        const char* text;
        u8 at, width;
    };
    const Field fields[] = {{msc.vendor_id, 8, 8}, {msc.product_id, 16, 16}, {msc.product_revision_level, 32, 4}};
    for (const Field& f : fields) {
        memset(d + f.at, ' ', f.width);
        for (u8 i = 0; i < f.width && f.text[i]; ++i) d[f.at + i] = static_cast<u8>(f.text[i]);
    }
    send_data(d, alloc < sizeof d ? alloc : sizeof d);
}

void scsi_request_sense(void) {
    u8 d[18] = {0x70, 0, msc.sense.key, 0, 0, 0, 0, 0x0A};
    d[12] = msc.sense.asc;
    d[13] = msc.sense.ascq;
    const u8 alloc = msc.cbwcb[4];
    set_sense(0, 0);
    send_data(d, alloc < sizeof d ? alloc : sizeof d);
}

void scsi_mode_sense_6(void) {
    const u8 d[4] = {0x03, 0x00, static_cast<u8>(write_protected() ? 0x80 : 0x00), 0x00};
    const u8 alloc = msc.cbwcb[4];
    set_sense(0, 0);
    send_data(d, alloc < sizeof d ? alloc : sizeof d);
}

void scsi_read_format_capacities(void) {
    u8 d[12] = {0, 0, 0, 0x08};
    put_be32(d + 4, msc.block_count);
    d[8] = 0x02;
    put_be16(d + 10, msc.block_size);
    const u16 alloc = be16(msc.cbwcb + 7);
    set_sense(0, 0);
    send_data(d, alloc < sizeof d ? alloc : sizeof d);
}

// An unrecognised chip has no blocks: no medium, rather than the all-ones
// last block that asks for the 16-byte command.
void scsi_read_capacity_10(void) {
    if (!msc.block_count) return fail(SENSE_NOT_READY, ASC_MEDIUM_NOT_PRESENT);
    u8 d[8];
    put_be32(d, msc.block_count - 1);
    put_be32(d + 4, msc.block_size);
    set_sense(0, 0);
    send_data(d, sizeof d);
}

void execute(void) {
    switch (msc.cbwcb[0]) {
    case SCSI_TEST_UNIT_READY:
    case SCSI_FORMAT_UNIT:
    case SCSI_SEND_DIAGNOSTIC:
        set_sense(0, 0);
        return send_status();
    case SCSI_REQUEST_SENSE: return scsi_request_sense();
    case SCSI_INQUIRY: return scsi_inquiry();
    case SCSI_MODE_SENSE_6: return scsi_mode_sense_6();
    case SCSI_READ_FORMAT_CAPACITIES: return scsi_read_format_capacities();
    case SCSI_READ_CAPACITY_10: return scsi_read_capacity_10();
    case SCSI_READ_10: return scsi_read_10();
    case SCSI_WRITE_10: return scsi_write_10();
    default: return fail(SENSE_ILLEGAL_REQUEST, ASC_INVALID_FIELD);
    }
}

u32 le32(const u8* p) { return p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24; }

// Only exactly 31 bytes can be a command block: a shorter packet would
// leave the last command's bytes in the buffer to be executed again.
void take_command(u16 n) {
    const u8* b = msc.cache_buf;
    const u8 len = b[14] & 0x1F;
    if (n != kCbwLen || memcmp(b, kCbwSignature, 4) || len == 0 || len > 16) return stall_both();
    memcpy(msc.cbw_tag, b + 4, 4);
    msc.data_want = le32(b + 8);
    msc.data_dir = b[12] & 0x80;
    msc.lun = b[13] & 0x0F;
    msc.cbwcb_len = len;
    memcpy(msc.cbwcb, b + 15, 16);
    execute();
}

// A piece that runs past the end of a block is split there, so the next
// block's first bytes start it (and erase it) at offset 0.
void take_data(u16 n) {
    const u8* p = msc.cache_buf;
    while (n && msc.block_cur < msc.block_end) {
        const u16 room = static_cast<u16>(msc.block_size - msc.block_cur_offset);
        const u16 k = n < room ? n : room;
        if (msc.write_block(msc.block_cur, p, msc.block_cur_offset, k)) return stall_both();
        msc.block_cur_offset = static_cast<u16>(msc.block_cur_offset + k);
        p += k;
        n = static_cast<u16>(n - k);
        if (msc.block_cur_offset >= msc.block_size) {
            ++msc.block_cur;
            msc.block_cur_offset = 0;
        }
    }
    if (msc.block_cur >= msc.block_end) send_status();
}

void msc_data_rx_cb(usbd_device* dev, uint8_t) {
    const u16 n = usbd_ep_read_packet(dev, msc.ep_out, msc.cache_buf, sizeof msc.cache_buf);
    switch (msc.state) {
    case MSC_RECV_DATA: return take_data(n);
    case MSC_IDLE: return take_command(n);
    default:  // a packet out of turn: drop it and start over
        msc.data_want = msc.block_cur = msc.block_end = 0;
        msc.block_cur_offset = msc.cache_cnt = msc.cache_pos = 0;
        msc.state = MSC_IDLE;
    }
}

void msc_data_tx_cb(usbd_device*, uint8_t) {
    if (msc.cache_pos < msc.cache_cnt) return send_packet();
    if (msc.state == MSC_STATUS_SENT) {
        msc.state = MSC_IDLE;
        msc.cache_cnt = msc.cache_pos = 0;
        return;
    }
    if (msc.state != MSC_SEND_DATA) return;
    if (msc.block_cur < msc.block_end) return send_block_piece();
    send_status();
}

enum usbd_request_return_codes msc_control_request(usbd_device*, usb_setup_data* req, uint8_t** buf, uint16_t* len,
                                                   usbd_control_complete_callback*) {
    switch (req->bRequest) {
    case MSC_REQ_GET_MAX_LUN:
        if (!(req->bmRequestType & USB_REQ_TYPE_IN) || req->wValue || !req->wLength) return USBD_REQ_NOTSUPP;
        (*buf)[0] = 0;  // one unit
        *len = 1;
        return USBD_REQ_HANDLED;
    case MSC_REQ_BULK_ONLY_RESET:
        if (req->bmRequestType & USB_REQ_TYPE_IN || req->wValue || req->wLength) return USBD_REQ_NOTSUPP;
        reset_transport();
        return USBD_REQ_HANDLED;
    default:
        return USBD_REQ_NOTSUPP;
    }
}

void msc_set_config(usbd_device* dev, uint16_t) {
    reset_transport();
    usbd_ep_setup(dev, msc.ep_in, USB_ENDPOINT_ATTR_BULK, msc.ep_in_size, msc_data_tx_cb);
    usbd_ep_setup(dev, msc.ep_out, USB_ENDPOINT_ATTR_BULK, msc.ep_out_size, msc_data_rx_cb);
    usbd_register_control_callback(dev, USB_REQ_TYPE_CLASS | USB_REQ_TYPE_INTERFACE,
                                   USB_REQ_TYPE_TYPE | USB_REQ_TYPE_RECIPIENT, msc_control_request);
}

}  // namespace

void usb_msc_init2(usbd_device* dev, u8 ep_in, u8 ep_in_size, u8 ep_out, u8 ep_out_size, const char* vendor,
                   const char* product, const char* revision, u16 block_size, u32 block_count,
                   msc_block_op read_block, msc_write_op write_block) {
    memset(&msc, 0, sizeof msc);
    msc.usbd_dev = dev;
    msc.ep_in = ep_in;
    msc.ep_in_size = ep_in_size > sizeof msc.cache_buf ? sizeof msc.cache_buf : ep_in_size;
    msc.ep_out = ep_out;
    msc.ep_out_size = ep_out_size;
    msc.vendor_id = vendor;
    msc.product_id = product;
    msc.product_revision_level = revision;
    msc.block_size = block_size;
    msc.block_count = block_count;
    msc.read_block = read_block;
    msc.write_block = write_block;
    reset_transport();
    usbd_register_set_config_callback(dev, msc_set_config);
}
