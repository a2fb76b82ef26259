/*
 * Runs a serial protocol described by a PeriodicSerial. INIT and BIND stop the timer, set up the
 * port, reset the frame cycle and start the timer, whose callback then takes its period from
 * SERIAL_PeriodUs. In ppmin_mode the port is left alone and no timer is started.
 */
#include "protocol/serial/periodic_module.h"

#include "config/model.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "target/drivers/serial/uart.h"

namespace {
enum { PROTO_OPTS_PERIOD };

const char* const period_opts[] = {"Period (ms)", "6", "14", nullptr, nullptr};

void initialize(const PeriodicSerial* m) {
    UART_Initialize();
    m->line_setup();
    SERIAL_CycleStart(m->cycle);
    CLOCK_StartTimer(1000, m->timer_cb);
}
}  // namespace

u16 SERIAL_PeriodUs(const PeriodicSerial* m) {
    const s16 opt = Model.proto_opts[PROTO_OPTS_PERIOD];
    // An option of 6 gives 6000 us; 0 with a default of 14 gives 14000.
    return static_cast<u16>((opt ? opt : m->default_period_ms) * 1000);
}

uintptr_t SERIAL_PeriodicCmds(const PeriodicSerial* m, ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT:
    case PROTOCMD_BIND:
        CLOCK_StopTimer();
        if (!Model.ppmin_mode) initialize(m);  // else the trainer input owns the port
        return 0;
    case PROTOCMD_DEINIT:
        if (!Model.ppmin_mode) UART_Initialize();  // else the trainer input keeps the pin
        return 0;
    case PROTOCMD_CHECK_AUTOBIND: return 1;
    case PROTOCMD_NUMCHAN: return 16;
    case PROTOCMD_DEFAULT_NUMCHAN: return 8;
    case PROTOCMD_GETOPTIONS:
        // Stores the default so that the menu does not show 0, which is below its range.
        if (Model.proto_opts[PROTO_OPTS_PERIOD] == 0) Model.proto_opts[PROTO_OPTS_PERIOD] = m->default_period_ms;
        return reinterpret_cast<uintptr_t>(period_opts);
    case PROTOCMD_CHANNELMAP: return 1;
    default: return 0;
    }
}
