// STM32F1: independent watchdog, system control block, unique ID, core operations.
#include "cm3/cortex.h"
#include "cm3/desig.h"
#include "cm3/iwdg.h"
#include "cm3/memorymap.h"
#include "cm3/scb.h"
#include "mmio.h"

using namespace cm3reg;

namespace {
// Thin register wrappers with no state of their own. For the watchdog, set the period before
// iwdg_start, then keep calling iwdg_reset within it.
enum : uint32_t { KR = PERIPH_IWDG + 0x0, PR = PERIPH_IWDG + 0x4, RLR = PERIPH_IWDG + 0x8, SR = PERIPH_IWDG + 0xC };
constexpr uint32_t kLsiHz = 40000;
}  // namespace

// Smallest prescaler (4 << pr) whose 12-bit reload still covers the period.
void iwdg_set_period_ms(uint32_t period) {
    // 1000 ms is 40000 counts: dividers 4 and 8 leave 10000 and 5000, too many for 12 bits, so pr
    // ends at 2 (divide by 16) with reload 2500.
    const uint32_t counts = period * (kLsiHz / 1000);
    uint32_t pr = 0;
    while (pr < 6 && counts / (4u << pr) > 0xfffu) ++pr;
    uint32_t reload = counts / (4u << pr);
    // At the largest divider, 256, longer periods are cut to 4095 counts, about 26 s.
    if (reload > 0xfffu) reload = 0xfffu;
    // PR and RLR may only change once their previous update has reached the watchdog's clock
    // domain.
    while (r32(SR) & 3u) {
    }
    r32(KR) = 0x5555;
    r32(PR) = pr;
    r32(RLR) = reload;
}

void iwdg_start(void) { r32(KR) = 0xCCCC; }
void iwdg_reset(void) { r32(KR) = 0xAAAA; }

void scb_set_vtor(uint32_t offset) { r32(PERIPH_SCB + 0x08) = offset; }
void scb_set_sleeponexit(bool on) {
    if (on) set_bits(PERIPH_SCB + 0x10, 1u << 1); else clear_bits(PERIPH_SCB + 0x10, 1u << 1);
}
uint32_t scb_get_fault_register(scb_fault_register reg) {
    // reg is not range-checked, so it must be 0..5.
    constexpr uint8_t kOffset[] = {0x38, 0x28, 0x2C, 0x30, 0x3C, 0x24};  // by scb_fault_register
    return r32(PERIPH_SCB + kOffset[reg]);
}

void desig_get_unique_id(uint32_t result[3]) {
    for (uint32_t i = 0; i < 3; ++i) result[i] = r32(PERIPH_UID + 4 * i);
}

void cm_enable_interrupts(void) { __asm__ volatile("cpsie i" ::: "memory"); }
void cm_disable_interrupts(void) { __asm__ volatile("cpsid i" ::: "memory"); }
bool cm_is_masked_interrupts(void) {
    uint32_t primask;
    __asm__ volatile("mrs %0, primask" : "=r"(primask));
    return primask & 1u;
}
void cm_wait_for_interrupt(void) { __asm__ volatile("wfi"); }

void cm_delay_loop(uint32_t passes) {
    // Zero would wrap on the first subtraction and run 2^32 passes.
    if (passes == 0) return;
    __asm__ volatile("1: subs %0, %0, #1\n bne 1b" : "+r"(passes));
}

uint32_t cm_get_msp(void) {
    uint32_t msp;
    __asm__ volatile("mrs %0, msp" : "=r"(msp));
    return msp;
}
// Bit 0 marks Thumb code; branching through an even address faults on this core.
uintptr_t cm_code_address(uint32_t addr) { return addr | 1u; }

extern "C" uint32_t _stack;  // the linker script's top of RAM
uint32_t* cm_stack_top(void) { return &_stack; }
