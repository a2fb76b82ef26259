// The crash log: on a hard fault or the software watchdog's trap (EXTI line
// 2, raised by the tick) a text record of the stacked registers, the fault
// status registers and a guessed backtrace goes to the module-port UART and
// straight into the first sector of errors.txt, below the file layer, since
// the fault may have hit inside it. Both entries are naked stubs, so the
// frame handed on is the one the processor stacked. The record is programmed
// a line at a time so it is done well before the hardware watchdog resets.
#include "target/drivers/mcu/stm32/fault.h"

#include "cm3/cortex.h"
#include "cm3/frame_entry.h"
#include "cm3/gpio.h"
#include "cm3/scb.h"
#include "cm3/usart.h"
#include "target/drivers/filesystems/petit_fat/diskio.h"
#include "target/drivers/filesystems/petit_fat/pff.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/storage/spi_flash.h"
#include "version.h"

static_assert(FAULT_HARD == 0 && FAULT_WATCHDOG == 1, "the entry stubs pass these as literals");
CM3_FRAME_ENTRY(isr_hard_fault, fault_handler_c, 0)
CM3_FRAME_ENTRY(isr_exti2, fault_handler_c, 1)

u32 debug_addr;

namespace {
constexpr u32 kNoValue = 0xfabaceae;
constexpr int kMaxBacktrace = 20;
constexpr uintptr_t kRamBytes = 20 * 1024;
constexpr int kLineSize = 72;         // the longest text (the version) and a value
constexpr u32 kByteTimeoutUs = 1000;  // a character at the slowest rate in use, twice over

// The UART takes the record only while it runs; one character that does not
// leave in time ends its part.
bool uart_ok;

bool uart_send(u8 c) {
    for (u32 us = 0; !(usart_get_status(USART1) & USART_SR_TXE); ++us) {
        if (us >= kByteTimeoutUs) return false;
        _usleep(1);
    }
    usart_send_blocking(USART1, c);
    return true;
}

void put_hex(char*& p, u32 v) {
    for (int shift = 28; shift >= 0; shift -= 4) *p++ = "0123456789abcdef"[(v >> shift) & 0xf];
}

// One line: text, the value in 8 hex digits unless it is kNoValue, CR LF.
void fault_printf(const char* text, u32 value) {
    char line[kLineSize + 12];
    char* p = line;
    while (*text && p < line + kLineSize) *p++ = *text++;
    if (value != kNoValue) put_hex(p, value);
    *p++ = '\r';
    *p++ = '\n';
    const u16 n = static_cast<u16>(p - line);
    if (debug_addr) disk_writep(line, n);
    for (u16 i = 0; uart_ok && i < n; ++i) uart_ok = uart_send(static_cast<u8>(line[i]));
}

u32 address_of(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }

void write_registers(const u32* frame) {
    constexpr const char* kNames[8] = {"R0 = ", "R1 = ", "R2 = ", "R3 = ", "R12 = ",
                                       "LR [R14] (subroutine call return address) = ",
                                       "PC [R15] (program counter) = ", "PSR = "};
    for (int i = 0; i < 8; ++i) fault_printf(kNames[i], frame[i]);
    constexpr const char* kFaultNames[6] = {"BFAR = ", "CFSR = ", "HFSR = ", "DFSR = ", "AFSR = ", "SCB_SHCSR = "};
    for (int i = 0; i < 6; ++i) fault_printf(kFaultNames[i], scb_get_fault_register(static_cast<scb_fault_register>(i)));
}

// Every word on the stack, at every byte, that looks like a return address:
// odd, in the first megabyte of flash. The scan stays within one RAM's size
// of sp, so a stack pointer that is off cannot walk it through other memory.
void write_backtrace(const u32* sp, const u32* top) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(sp);
    const uintptr_t to = reinterpret_cast<uintptr_t>(top);
    if (to < from || to - from > kRamBytes) return;
    int found = 0;
    for (const u8* p = reinterpret_cast<const u8*>(sp); p + 4 <= reinterpret_cast<const u8*>(top) && found < kMaxBacktrace;
         ++p) {
        const u32 w = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
                      static_cast<u32>(p[3]) << 24;
        if ((w & 0xfff00000u) != 0x08000000u || !(w & 1u)) continue;
        char text[16];
        char* t = text;
        put_hex(t, address_of(p));
        for (const char* s = " : "; *s;) *t++ = *s++;
        *t = 0;
        fault_printf(text, w);
        ++found;
    }
}

// The record replaces the last one from the start of the file's sector. A
// fault inside a flash command must not merge the erase into it.
void begin_file(void) {
    if (!debug_addr) return;
    gpio_set(GPIOB, GPIO0 | GPIO2);  // the SPI1 chip selects: display, flash
    SPIFlash_WaitIdle();
    _drive_num = 0;
    disk_writep(nullptr, debug_addr);
}
}  // namespace

void init_err_handler(void) {
    static FATFS fs;
    debug_addr = 0;
    if (pf_mount(&fs) != FR_OK) return;
    if (pf_open("errors.txt") == FR_OK && pf_maximize_file_size() == FR_OK && pf_lseek(1) == FR_OK &&
        fs.fptr == 1) {
        // Only a seek that reached offset 1 has located the file's sector.
        debug_addr = fs.dsect;
    }
    fs.fs_type = 0;
}

// The entry stubs branch here from assembly, which link-time optimisation
// does not see: keep the symbol global and whole.
extern "C" __attribute__((used, externally_visible)) void fault_handler_c(u32* sp, int type) {
    cm_disable_interrupts();
    uart_ok = usart_enabled(USART1);
    begin_file();
    fault_printf(type == FAULT_HARD ? "\n\n[Hard fault]" : "\n\n[Soft fault]", kNoValue);
    fault_printf(QuorvanelVersion, kNoValue);
    write_registers(sp);
    const u32* top = cm_stack_top();
    fault_printf("Top of Stack:", address_of(top));
    fault_printf("Stack Detect:", address_of(sp));
    fault_printf("Backtrace:", kNoValue);
    write_backtrace(sp, top);
    fault_printf("Done", kNoValue);
    if (debug_addr) disk_writep(nullptr, 0);
    for (;;) cm_wait_for_interrupt();
}
