/*
 * Registers two observers that print settings changes and frames as text, cutting nanoseconds down
 * to whole microseconds. Both keep the raw stream pointer, so the stream must stay open while the
 * USART reports.
 */
#include "sim/observers/uart_log.h"

#include <cinttypes>

namespace sim {

void log_uart(Usart& usart, std::FILE* out) {
    usart.on_settings([out](Time t, const Usart::Settings& s) {
        std::fprintf(out, "# %" PRIu64 " rate=%" PRIu32 " bits=%d parity=%c stop=%s duplex=%s\n", t / 1000,
                     s.rate, s.bits, s.parity, s.stop, s.half_duplex ? "half" : "full");
    });
    usart.on_frame([out](Time t, const std::vector<uint8_t>& bytes) {
        std::fprintf(out, "%" PRIu64, t / 1000);
        for (uint8_t b : bytes) std::fprintf(out, " %02x", b);
        std::fputc('\n', out);
    });
}

}  // namespace sim
