// Cortex-M3 NVIC and system handler priorities.
#include "cm3/nvic.h"

#include "mmio.h"

using namespace cm3reg;

namespace {
// Set and clear have separate registers where zero bits do nothing, so one plain write affects one
// interrupt without a read-modify-write.
constexpr uint32_t ISER = 0xE000E100u, ICER = 0xE000E180u, ISPR = 0xE000E200u, ICPR = 0xE000E280u;
constexpr uint32_t IPR = 0xE000E400u, SHPR = 0xE000ED18u;
// Interrupt 37 lands in the second word (offset 4), bit 5. Negative numbers fit only
// nvic_set_priority.
constexpr uint32_t word(int irqn) { return 4u * (static_cast<uint32_t>(irqn) / 32); }
constexpr uint32_t bit(int irqn) { return 1u << (irqn % 32); }
}  // namespace

void nvic_enable_irq(int irqn) { r32(ISER + word(irqn)) = bit(irqn); }
void nvic_disable_irq(int irqn) { r32(ICER + word(irqn)) = bit(irqn); }
void nvic_set_pending_irq(int irqn) { r32(ISPR + word(irqn)) = bit(irqn); }
void nvic_clear_pending_irq(int irqn) { r32(ICPR + word(irqn)) = bit(irqn); }
uint8_t nvic_get_pending_irq(int irqn) { return (r32(ISPR + word(irqn)) & bit(irqn)) ? 1 : 0; }

void nvic_set_priority(int irqn, uint8_t priority) {
    // SysTick, -1, is exception 15 and lands at SHPR + 11.
    if (irqn < 0) r8(SHPR + static_cast<uint32_t>(16 + irqn - 4)) = priority;  // system handlers 4..15
    else r8(IPR + static_cast<uint32_t>(irqn)) = priority;
}
