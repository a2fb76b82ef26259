// STM32F103 full-speed USB peripheral (RM0008, chapter 23): the low-level
// driver of the device stack. Assumes the 48 MHz USB clock is set up (PLL /1.5)
// and an external pull-up on D+ that the board switches. Limits: one buffer
// per direction (no double buffering), packets up to 64 bytes, suspend and
// wake-up are not handled.
//
// EPnR bits are of three kinds: CTR_RX/CTR_TX clear on writing 0 and keep on
// writing 1, DTOG and STAT toggle on writing 1, the rest are plain. Every
// write below states all three kinds, so nothing changes by accident.
#include "../usb/usbd_private.h"
#include "cm3/memorymap.h"
#include "cm3/rcc.h"
#include "mmio.h"

using namespace cm3reg;

namespace {

constexpr uint32_t kCntr = PERIPH_USB + 0x40, kIstr = PERIPH_USB + 0x44, kDaddr = PERIPH_USB + 0x4C,
                   kBtable = PERIPH_USB + 0x50;
constexpr uint32_t kPma = 0x40006000u;  // 512 bytes, each 16-bit word on a 32-bit slot
constexpr uint16_t kPmaSize = 512, kTableSize = 64;

enum : uint32_t {
    CNTR_FRES = 1u << 0, CNTR_PDWN = 1u << 1, CNTR_RESETM = 1u << 10, CNTR_CTRM = 1u << 15,
    ISTR_EP_ID = 0x0f, ISTR_DIR = 1u << 4, ISTR_RESET = 1u << 10, ISTR_CTR = 1u << 15,
    DADDR_EF = 1u << 7,
    EP_CTR_RX = 1u << 15, EP_DTOG_RX = 1u << 14, EP_STAT_RX = 3u << 12, EP_SETUP = 1u << 11,
    EP_TYPE = 3u << 9, EP_KIND = 1u << 8, EP_CTR_TX = 1u << 7, EP_DTOG_TX = 1u << 6,
    EP_STAT_TX = 3u << 4, EP_ADDR = 0x0f,
    EP_PLAIN = EP_TYPE | EP_KIND | EP_ADDR,
};
enum : uint32_t { STAT_DISABLED = 0, STAT_STALL = 1, STAT_NAK = 2, STAT_VALID = 3 };

uint32_t epr(int ep) { return PERIPH_USB + 4u * static_cast<uint32_t>(ep); }
volatile uint32_t& pma(uint16_t offset) { return r32(kPma + 2u * offset); }
// Buffer descriptor table entries: ADDR_TX, COUNT_TX, ADDR_RX, COUNT_RX.
volatile uint32_t& bd(int ep, int field) { return pma(static_cast<uint16_t>(8 * ep + 2 * field)); }

// Endpoint 0's two buffers follow the table; the others are handed out after.
constexpr uint16_t kEp0Tx = kTableSize, kEp0Rx = kTableSize + usbd_internal::kEp0Size;
constexpr uint16_t kFirstBuf = kTableSize + 2 * usbd_internal::kEp0Size;
uint16_t g_next_buf = kFirstBuf;

// Writes the plain bits as given, keeps both CTR flags and toggles only the
// bits in `toggle`.
void epr_write(int ep, uint32_t plain, uint32_t toggle) {
    r32(epr(ep)) = (plain & EP_PLAIN) | EP_CTR_RX | EP_CTR_TX | toggle;
}

void set_stat(int ep, bool tx, uint32_t stat) {
    const uint32_t v = r32(epr(ep));
    const uint32_t toggle = tx ? (v & EP_STAT_TX) ^ (stat << 4) : (v & EP_STAT_RX) ^ (stat << 12);
    epr_write(ep, v, toggle);
}

void clear_ctr(int ep, uint32_t flag) {
    const uint32_t v = r32(epr(ep));
    r32(epr(ep)) = (v & EP_PLAIN) | ((EP_CTR_RX | EP_CTR_TX) & ~flag);
}

uint16_t take_buffer(int ep, bool tx, uint16_t size) {
    if (ep == 0) return tx ? kEp0Tx : kEp0Rx;
    const uint16_t at = g_next_buf;
    if (at + size > kPmaSize) return 0;
    g_next_buf = static_cast<uint16_t>(at + size);
    return at;
}

// COUNT_RX block size: 2-byte blocks up to 62 bytes, then 32-byte ones.
uint32_t rx_count_field(uint16_t size) {
    if (size > 62) return (1u << 15) | ((static_cast<uint32_t>(size) / 32u - 1u) << 10);
    return (static_cast<uint32_t>(size) / 2u) << 10;
}

void init() {
    rcc_periph_clock_enable(RCC_USB);
    r32(kCntr) = CNTR_FRES;  // power up, held in reset
    for (int i = 0; i < 100; ++i) __asm__ volatile("nop");  // t_STARTUP, about 1 us
    r32(kCntr) = 0;
    r32(kBtable) = 0;
    r32(kIstr) = 0;
    r32(kCntr) = CNTR_CTRM | CNTR_RESETM;
}

void set_address(uint8_t addr) { r32(kDaddr) = DADDR_EF | (addr & 0x7f); }

const uint32_t kTypeBits[] = {1u << 9, 2u << 9, 0u << 9, 3u << 9};  // control, iso, bulk, interrupt

void ep_setup(uint8_t addr, uint8_t type, uint16_t max_size) {
    const int ep = addr & 0x07;
    if (ep == 0 && addr & 0x80) return;  // endpoint 0 opens both directions at once
    const uint32_t v = r32(epr(ep));
    const uint32_t plain = kTypeBits[type & 3] | static_cast<uint32_t>(ep);
    if (addr & 0x80 || ep == 0) {
        bd(ep, 0) = take_buffer(ep, true, max_size);
        bd(ep, 1) = 0;
        // NAK, and data toggle 0.
        epr_write(ep, plain, ((v & EP_STAT_TX) ^ (STAT_NAK << 4)) | (v & EP_DTOG_TX));
    }
    if (!(addr & 0x80)) {
        const uint32_t w = r32(epr(ep));
        bd(ep, 2) = take_buffer(ep, false, max_size);
        bd(ep, 3) = rx_count_field(max_size);
        epr_write(ep, plain, ((w & EP_STAT_RX) ^ (STAT_VALID << 12)) | (w & EP_DTOG_RX));
    }
}

void ep_reset() {
    for (int ep = 1; ep < 8; ++ep) {
        const uint32_t v = r32(epr(ep));
        epr_write(ep, 0, v & (EP_STAT_RX | EP_STAT_TX | EP_DTOG_RX | EP_DTOG_TX));
    }
    g_next_buf = kFirstBuf;
}

void ep_stall_set(uint8_t addr, uint8_t stall) {
    const int ep = addr & 0x07;
    const bool tx = addr & 0x80;
    if (!stall && ep != 0) {  // clearing a halt restarts the toggle at DATA0
        const uint32_t v = r32(epr(ep));
        epr_write(ep, v, v & (tx ? EP_DTOG_TX : EP_DTOG_RX));
    }
    set_stat(ep, tx, stall ? STAT_STALL : tx ? STAT_NAK : STAT_VALID);
}

uint8_t ep_stall_get(uint8_t addr) {
    const uint32_t v = r32(epr(addr & 0x07));
    return (addr & 0x80 ? (v & EP_STAT_TX) >> 4 : (v & EP_STAT_RX) >> 12) == STAT_STALL;
}

void ep_nak_set(uint8_t addr, uint8_t nak) {
    if (!(addr & 0x80)) set_stat(addr & 0x07, false, nak ? STAT_NAK : STAT_VALID);
}

uint16_t ep_write_packet(uint8_t addr, const void* buf, uint16_t len) {
    const int ep = addr & 0x07;
    if (((r32(epr(ep)) & EP_STAT_TX) >> 4) == STAT_VALID) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(buf);
    const uint16_t base = static_cast<uint16_t>(bd(ep, 0));
    for (uint16_t i = 0; i < len; i += 2) {
        const uint16_t hi = i + 1 < len ? p[i + 1] : 0;
        pma(static_cast<uint16_t>(base + i)) = static_cast<uint32_t>(p[i] | (hi << 8));
    }
    bd(ep, 1) = len;
    set_stat(ep, true, STAT_VALID);
    return len;
}

uint16_t ep_read_packet(uint8_t addr, void* buf, uint16_t len) {
    const int ep = addr & 0x07;
    if (((r32(epr(ep)) & EP_STAT_RX) >> 12) == STAT_VALID) return 0;
    const uint16_t count = static_cast<uint16_t>(bd(ep, 3) & 0x3ff);
    const uint16_t n = count < len ? count : len;
    uint8_t* p = static_cast<uint8_t*>(buf);
    const uint16_t base = static_cast<uint16_t>(bd(ep, 2));
    for (uint16_t i = 0; i < n; ++i) {
        const uint32_t word = pma(static_cast<uint16_t>(base + (i & ~1u)));
        p[i] = static_cast<uint8_t>(i & 1 ? word >> 8 : word);
    }
    set_stat(ep, false, STAT_VALID);
    return n;
}

// The flag is cleared before the core runs, so a packet that completes while
// it works raises a new event rather than being lost.
void serve_ctr(usbd_device* dev, uint32_t istr) {
    const int ep = static_cast<int>(istr & ISTR_EP_ID);
    const uint32_t v = r32(epr(ep));
    if (v & EP_CTR_RX) {
        clear_ctr(ep, EP_CTR_RX);
        usbd_event_transfer(dev, static_cast<uint8_t>(ep), v & EP_SETUP ? USB_TRANSACTION_SETUP : USB_TRANSACTION_OUT);
    }
    if (v & EP_CTR_TX) {
        clear_ctr(ep, EP_CTR_TX);
        usbd_event_transfer(dev, static_cast<uint8_t>(ep), USB_TRANSACTION_IN);
    }
}

// One event a call: the interrupt comes again while ISTR.CTR shows another,
// so a long flash erase in one packet's handling never grows into the next.
void poll(usbd_device* dev) {
    const uint32_t istr = r32(kIstr);
    // Suspend, wake-up, start-of-frame and error flags are not used.
    r32(kIstr) = ISTR_CTR | ISTR_RESET;
    if (istr & ISTR_RESET) {
        r32(kIstr) = ~ISTR_RESET & 0xffffu;
        return usbd_event_reset(dev);
    }
    if (istr & ISTR_CTR) serve_ctr(dev, istr);
}

void disconnect(bool disconnected) { r32(kCntr) = disconnected ? (CNTR_FRES | CNTR_PDWN) : CNTR_CTRM | CNTR_RESETM; }

}  // namespace

const usbd_driver st_usbfs_v1_usb_driver = USBD_PORT_DRIVER;
