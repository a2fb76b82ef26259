// Cortex-M3 instructions of each radio protocol's packet callbacks, counted
// under QEMU between the two marker functions, with the radio bus stubbed:
// the firmware services the images call are the small stand-ins below, and
// the chips answer what keeps each protocol in its data phase.
#include <stdio.h>
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "mixer.h"
#include "protocol/interface.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"

extern "C" {
__attribute__((noinline, used)) void bench_begin(void) { __asm__ volatile(""); }
__attribute__((noinline, used)) void bench_end(void) { __asm__ volatile(""); }
uintptr_t REDPINE_Cmds(enum ProtoCmds cmd);
uintptr_t RADIOLINK_Cmds(enum ProtoCmds cmd);
uintptr_t PROTO_Cmds(enum ProtoCmds cmd);
}

struct Model Model;
Transmitter_t Transmitter;
s32 Channels[NUM_OUT_CHANNELS];
volatile mixsync_t mixer_sync = MIX_DONE;
struct Telemetry Telemetry;

namespace {
u16 (*callback)(void);
u32 ms_now;
int byte_no;
u8 command;
}  // namespace

// The bus: a chip select starts a command; the answers keep the protocols
// going (an NRF24L01 status with an acknowledgement payload of 14 bytes
// that confirms the bind, a CC2500 receive FIFO holding a reply).
void PROTO_CS_LO(int) { byte_no = 0; }
void PROTO_CS_HI(int) {}
uint16_t spi_xfer(uint32_t, uint16_t data) {
    if (byte_no++ == 0) {
        command = static_cast<u8>(data);
        return 0x0E;
    }
    switch (command) {
    case 0x07: return 0x40;  // NRF24L01 STATUS: a payload arrived
    case 0x60: return 14;    // its width
    case 0x61: return 0xA3;  // the payload: the bind confirmed
    case 0xFB: return 18;    // CC2500 RXBYTES
    default: return 0;
    }
}
int SPI_ProtoGetPinConfig(int, int) { return 0; }
int SPI_ConfigSwitch(unsigned, unsigned) { return 0; }
int PROTOCOL_SetSwitch(int) { return 0; }
void _usleep(u32) {}
void CLOCK_StartTimer(unsigned, u16 (*cb)(void)) { callback = cb; }
void CLOCK_StopTimer(void) { callback = nullptr; }
void CLOCK_RunMixer(void) {}
u32 CLOCK_getms(void) { return ms_now; }
void PROTOCOL_SetBindState(u32) {}
void TELEMETRY_SetUpdated(int) {}
void MCU_SerialNumber(u8* var, int len) {
    for (int i = 0; i < len; ++i) var[i] = static_cast<u8>(0x30 + i);
}
u32 rand32_r(u32* seed, u8 update) { return *seed = *seed * 1664525u + update + 1013904223u; }

namespace {

struct Case {
    const char* name;
    uintptr_t (*cmds)(enum ProtoCmds);
    int warm_up;  // callbacks before the counted ones (the bind handshake)
    int calls;    // one packet cycle
    int packets;  // the packets in it
};

void count(const Case& c) {
    c.cmds(PROTOCMD_INIT);
    for (int i = 0; i < c.warm_up; ++i) callback();
    printf("%s: %d callbacks, %d packets\n", c.name, c.calls, c.packets);
    for (int round = 0; round < 3; ++round) {
        bench_begin();
        for (int i = 0; i < c.calls; ++i) {
            ms_now += 7;
            callback();
        }
        bench_end();
    }
    c.cmds(PROTOCMD_DEINIT);
}

}  // namespace

int main(void) {
    Model.tx_power = TXPOWER_100mW;
    for (int i = 0; i < NUM_OUT_CHANNELS; ++i) Channels[i] = i * 1000 - 8000;
    // Redpine: two callbacks a packet (the mixer request, then the packet).
    // Radiolink: six cycles, two of them with a reply (three callbacks).
    // Propel: past the handshake, one callback a packet.
    const Case cases[] = {
        {"Redpine", REDPINE_Cmds, 0, 20, 10},
        {"Radiolink", RADIOLINK_Cmds, 0, 10, 6},
        {"Propel", PROTO_Cmds, 3, 10, 10},
    };
    bench_begin();
    bench_end();  // the calibration interval
    for (const Case& c : cases) count(c);
    return 0;
}
