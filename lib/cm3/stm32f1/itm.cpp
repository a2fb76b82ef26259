// STM32F1 (Cortex-M3): the ITM's stimulus port 0, written a byte at a time.
#include "cm3/itm.h"
#include "mmio.h"

using namespace cm3reg;

namespace {
enum : uint32_t {
    ITM_STIM0 = 0xE0000000u,
    ITM_TER = 0xE0000E00u,
    ITM_TCR = 0xE0000E80u,
    DEMCR = 0xE000EDFCu,
};
constexpr uint32_t kTrcena = 1u << 24, kItmena = 1u << 0, kPort0 = 1u << 0;

void send_byte(uint8_t b) {
    while (!(r32(ITM_STIM0) & 1u)) {  // the FIFO is full
    }
    r8(ITM_STIM0) = b;
}
}  // namespace

void itm_send_message(const char* text) {
    if (!(r32(DEMCR) & kTrcena) || !(r32(ITM_TCR) & kItmena) || !(r32(ITM_TER) & kPort0)) return;
    for (; *text; ++text) send_byte(static_cast<uint8_t>(*text));
    send_byte(0);
}
