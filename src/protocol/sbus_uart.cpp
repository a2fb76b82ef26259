/*
 * Sends the mixer's channels over the UART as SBUS frames. SBUS_Cmds passes commands and the sbus
 * descriptor to the shared periodic code, whose timer then calls serial_cb. That steps the frame
 * cycle, which calls send_frame only while the UART is not busy, as the packet buffer is reused.
 */
#include "protocol/sbus_uart.h"

#include "config/model.h"
#include "mixer.h"
#include "protocol/serial/channels11.h"
#include "protocol/serial/periodic_module.h"
#include "target/drivers/serial/uart.h"

namespace {
constexpr u8 kStartByte = 0x0F;
constexpr u8 kDefaultPeriodMs = 14;

SerialCycle cycle;
u8 packet[SBUS_FRAME_LEN];

void line_setup(void) {
    UART_SetDataRate(100000);
    UART_SetFormat(8, UART_PARITY_EVEN, UART_STOPBITS_2);
}

void send_frame(void) {
    SBUS_BuildFrame(packet);
    UART_Send(packet, SBUS_FRAME_LEN);
}

u16 serial_cb(void);
const PeriodicSerial sbus = {line_setup, serial_cb, &cycle, kDefaultPeriodMs};

// The period is read at every callback: a changed option applies at once.
u16 serial_cb(void) { return SERIAL_CycleStep(&cycle, SERIAL_PeriodUs(&sbus), send_frame); }
}  // namespace

void SBUS_BuildFrame(u8* frame) {
    frame[0] = kStartByte;
    // Fills frame[1] to frame[22].
    SERIAL_Pack11(frame + 1, Channels, Model.num_channels);
    frame[SBUS_FRAME_LEN - 2] = 0;  // flags
    frame[SBUS_FRAME_LEN - 1] = 0;  // end byte
}

MODULE_ENTRY uintptr_t SBUS_Cmds(enum ProtoCmds cmd) { return SERIAL_PeriodicCmds(&sbus, cmd); }
