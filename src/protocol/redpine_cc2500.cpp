// Redpine sends only. Calibration runs once per chip set-up, so a hop writes
// only the stored calibration and the channel number.
#include <string.h>

#include "config/model.h"
#include "config/tx.h"
#include "mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/tx_identity.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

constexpr int REDPINE_PACKET_LEN = 11;
constexpr int REDPINE_HOPS = 49;

enum {
    PROTO_OPTS_FORMAT, PROTO_OPTS_LOOPTIME_FAST, PROTO_OPTS_LOOPTIME_SLOW, PROTO_OPTS_VTX_BAND,
    PROTO_OPTS_VTX_CHANNEL, PROTO_OPTS_VTX_POWER, PROTO_OPTS_VTX_SEND,
};
enum : u16 { REDPINE_BIND = 0, REDPINE_BIND_DONE = 2000, REDPINE_DATAM = 2001, REDPINE_DATA1 = 2002 };

constexpr u8 kBindEntry = REDPINE_HOPS;
constexpr u16 kBindPeriodUs = 4000;
// A slot that set the chip up again (50 calibrations of 900 us) returns more
// than that work took, so the next compare lies ahead, not a counter wrap away.
constexpr u16 kSetUpSlotUs = 50000;
// The shortest wait after a packet, whatever the loop time and the lead: the
// packet's time on air (19 bytes at 250 or 10 kbit/s) and the chip's settling.
constexpr u16 kMinSlotUs[2] = {1000, 16000};
constexpr u16 kMaxLeadUs = 2000;
// Longer periods are waited out in pieces the 16-bit timer can hold.
constexpr u16 kMaxWaitUs = 50000;
constexpr int kVtxEvery = 20, kVtxFrames = 20;

const char* const redpine_opts[] = {
    "Format", "Fast", "Slow", nullptr,
    "Fast .1ms", "1", "250", nullptr,
    "Slow 1ms", "1", "250", nullptr,
    "VTX Band", "A", "B", "E", "F", "R", nullptr,
    "VTX Channel", "1", "8", nullptr,
    "VTX Power", "0", "4", nullptr,
    "VTX Send", "OFF", "SENDING", nullptr,
    nullptr,
};

// Register, fast value, slow value.
const u8 init_data[][3] = {
    {CC2500_00_IOCFG2, 0x06, 0x06},   {CC2500_02_IOCFG0, 0x06, 0x06},   {CC2500_03_FIFOTHR, 0x07, 0x07},
    {CC2500_07_PKTCTRL1, 0x04, 0x04}, {CC2500_08_PKTCTRL0, 0x05, 0x05}, {CC2500_09_ADDR, 0x00, 0x00},
    {CC2500_0B_FSCTRL1, 0x0A, 0x06},  {CC2500_0C_FSCTRL0, 0x00, 0x00},  {CC2500_0D_FREQ2, 0x5D, 0x5D},
    {CC2500_0E_FREQ1, 0x93, 0x93},    {CC2500_0F_FREQ0, 0xB1, 0xB1},    {CC2500_10_MDMCFG4, 0x2D, 0x78},
    {CC2500_11_MDMCFG3, 0x3B, 0x93},  {CC2500_12_MDMCFG2, 0x73, 0x03},  {CC2500_13_MDMCFG1, 0x23, 0x22},
    {CC2500_14_MDMCFG0, 0x56, 0xF8},  {CC2500_15_DEVIATN, 0x00, 0x44},  {CC2500_17_MCSM1, 0x0C, 0x0C},
    {CC2500_18_MCSM0, 0x18, 0x18},    {CC2500_19_FOCCFG, 0x1D, 0x16},   {CC2500_1A_BSCFG, 0x1C, 0x6C},
    {CC2500_1B_AGCCTRL2, 0xC7, 0x43}, {CC2500_1C_AGCCTRL1, 0x00, 0x40}, {CC2500_1D_AGCCTRL0, 0xB0, 0x91},
    {CC2500_21_FREND1, 0xB6, 0x56},   {CC2500_22_FREND0, 0x10, 0x10},   {CC2500_23_FSCAL3, 0xEA, 0xA9},
    {CC2500_24_FSCAL2, 0x0A, 0x0A},   {CC2500_25_FSCAL1, 0x00, 0x00},   {CC2500_26_FSCAL0, 0x11, 0x11},
    {CC2500_29_FSTEST, 0x59, 0x59},   {CC2500_2C_TEST2, 0x88, 0x88},    {CC2500_2D_TEST1, 0x31, 0x31},
    {CC2500_2E_TEST0, 0x0B, 0x0B},
};

u16 fixed_id;
u8 hop_data[REDPINE_HOPS + 1];
u8 calData[REDPINE_HOPS + 1][3];
u8 channr;
s8 fine;
u8 format;  // 0 fast, 1 slow
u16 state;
u16 mixer_runtime;
u32 wait_left;
u8 packet[REDPINE_PACKET_LEN];
u8 status_send, send_num;

// The radio identity: the transmitter's serial number and the model's fixed id.
u32 get_tx_id(void) { return PROTO_TxIdentity(0x7649ECA9, true, 1); }

// 49 channels, none within 1 of another, then the bind channel 0.
void hop_sequence(u32 id, u8 hops[REDPINE_HOPS + 1]) {
    u32 r = id;
    int n = 0;
    while (n < REDPINE_HOPS) {
        r = r * 1664525u + 1013904223u;
        const u8 c = static_cast<u8>((r >> 8) % 255 + 1);
        bool close = false;
        for (int i = 0; i < n; ++i)
            if (hops[i] + 1 >= c && hops[i] <= c + 1) close = true;
        if (!close) hops[n++] = c;
    }
    hops[REDPINE_HOPS] = 0;
}

void redpine_init(unsigned fmt) {
    CC2500_Reset();
    CC2500_WriteReg(CC2500_06_PKTLEN, 0x0B);
    for (const u8* row : init_data) CC2500_WriteReg(row[0], row[1 + fmt]);
    CC2500_WriteReg(CC2500_3E_PATABLE, 0xFF);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<u8>(fine));
    CC2500_Strobe(CC2500_SIDLE);
    for (int c = 0; c <= REDPINE_HOPS; ++c) {
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteReg(CC2500_0A_CHANNR, hop_data[c]);
        CC2500_Strobe(CC2500_SCAL);
        _usleep(900);
        calData[c][0] = CC2500_ReadReg(CC2500_23_FSCAL3);
        calData[c][1] = CC2500_ReadReg(CC2500_24_FSCAL2);
        calData[c][2] = CC2500_ReadReg(CC2500_25_FSCAL1);
    }
}

// The data settings: no calibration of its own at each packet.
void initialize_data(void) {
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<u8>(fine));
    CC2500_WriteReg(CC2500_18_MCSM0, 0x08);
}

// Every set-up ends in transmit mode with the data settings, on every path.
void chip_setup(unsigned fmt) {
    redpine_init(fmt);
    CC2500_SetTxRxMode(TX_EN);
    initialize_data();
}

void set_start(u8 ch) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_23_FSCAL3, calData[ch][0]);
    CC2500_WriteReg(CC2500_24_FSCAL2, calData[ch][1]);
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[ch][2]);
    CC2500_WriteReg(CC2500_0A_CHANNR, hop_data[ch]);
}

u8 wanted_format(void) { return Model.proto_opts[PROTO_OPTS_FORMAT] ? 1 : 0; }

constexpr s16 kDefaultLoop[2] = {20, 19};

// An unset option (a model whose options were never shown) or one below the
// range is the default; one above it is the longest.
u16 looptime_option(void) {
    const s16 v = Model.proto_opts[PROTO_OPTS_LOOPTIME_FAST + format];
    return static_cast<u16>(v <= 0 ? kDefaultLoop[format] : v > 250 ? 250 : v);
}

u32 period_us(void) { return looptime_option() * (format ? 1000u : 100u); }

u16 scaleForRedpine(int n) {
    s32 v = Channels[n] * 1500 / 20000 + 1024;
    return static_cast<u16>(v < 10 ? 10 : v > 2046 ? 2046 : v);
}

u8 on(int n) { return Channels[n] > 0 ? 1 : 0; }

// A cleared packet with its length byte and, from byte `at`, the radio id.
void begin_packet(int at) {
    memset(packet, 0, sizeof packet);
    packet[0] = REDPINE_PACKET_LEN - 1;
    packet[at] = static_cast<u8>(fixed_id);
    packet[at + 1] = static_cast<u8>(fixed_id >> 8);
}

void redpine_data_frame(void) {
    begin_packet(1);
    const u16 c1 = scaleForRedpine(0), c2 = scaleForRedpine(1), c3 = scaleForRedpine(2), c4 = scaleForRedpine(3);
    packet[3] = static_cast<u8>(c1);
    packet[4] = static_cast<u8>(((c1 >> 8) & 7) | on(4) << 3 | (c2 & 0xF) << 4);
    packet[5] = static_cast<u8>(((c2 >> 4) & 0x7F) | on(5) << 7);
    packet[6] = static_cast<u8>(c3);
    packet[7] = static_cast<u8>(((c3 >> 8) & 7) | on(6) << 3 | (c4 & 0xF) << 4);
    packet[8] = static_cast<u8>(((c4 >> 4) & 0x7F) | on(7) << 7);
    for (int i = 0; i < 8; ++i) packet[9] |= static_cast<u8>(on(8 + i) << i);
    packet[10] = static_cast<u8>(looptime_option());
}

void redpine_build_bind_packet(u16 counter) {
    begin_packet(3);
    packet[1] = 0x03;
    packet[2] = 0x01;
    const u8 k = static_cast<u8>((counter % 10) * 5);
    packet[5] = k;
    memcpy(packet + 6, hop_data + k, 5);
}

void redpine_vtx_frame(void) {
    begin_packet(1);
    packet[3] = 0x01;
    packet[5] = static_cast<u8>(Model.proto_opts[PROTO_OPTS_VTX_BAND]);
    packet[6] = static_cast<u8>(Model.proto_opts[PROTO_OPTS_VTX_CHANNEL]);
    packet[7] = static_cast<u8>(Model.proto_opts[PROTO_OPTS_VTX_POWER]);
    packet[10] = static_cast<u8>(Model.proto_opts[PROTO_OPTS_LOOPTIME_FAST]);
}

// Every 21st packet of a burst is a video-transmitter frame; 21 of them end it.
void build_packet(void) {
    if (!Model.proto_opts[PROTO_OPTS_VTX_SEND]) return redpine_data_frame();
    if (status_send != kVtxEvery) {
        ++status_send;
        return redpine_data_frame();
    }
    ++send_num;
    redpine_vtx_frame();
    status_send = 0;
    if (send_num > kVtxFrames) {
        Model.proto_opts[PROTO_OPTS_VTX_SEND] = 0;
        send_num = 0;
    }
}

u16 take_wait(void) {
    const u16 w = static_cast<u16>(wait_left > kMaxWaitUs ? kMaxWaitUs : wait_left);
    wait_left -= w;
    return w;
}

u16 data_slot(void) {
    const u8 want = wanted_format();
    if (want != format) {
        format = want;
        chip_setup(format);
        mixer_runtime = 50;
        return kSetUpSlotUs;
    }
    CC2500_SetTxRxMode(TX_EN);
    set_start(channr);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SFRX);
    // The lead grows while the mixer is late, but never into the data slot.
    const u32 period = period_us();
    const u32 slot = kMinSlotUs[format];
    const u32 lead_limit = period > kMaxLeadUs + slot ? kMaxLeadUs : period > slot ? period - slot : 0;
    if (mixer_sync != MIX_DONE && mixer_runtime < lead_limit) ++mixer_runtime;
    build_packet();
    CC2500_Strobe(CC2500_SIDLE);
    channr = static_cast<u8>((channr + 1) % REDPINE_HOPS);
    CC2500_WriteData(packet, REDPINE_PACKET_LEN);
    state = REDPINE_DATAM;
    wait_left = period >= mixer_runtime + slot ? period - mixer_runtime : slot;
    return take_wait();
}

u16 bind_slot(void) {
    const bool first = state == REDPINE_BIND;
    if (first) chip_setup(0);
    set_start(kBindEntry);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SFRX);
    redpine_build_bind_packet(state);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteData(packet, REDPINE_PACKET_LEN);
    ++state;
    return first ? kSetUpSlotUs : kBindPeriodUs;
}

u16 redpine_cb(void) {
    switch (state) {
    case REDPINE_DATAM:
        if (wait_left) return take_wait();
        CLOCK_RunMixer();
        state = REDPINE_DATA1;
        return mixer_runtime;
    case REDPINE_DATA1: return data_slot();
    case REDPINE_BIND_DONE:
        PROTOCOL_SetBindState(0);
        chip_setup(format);
        channr = 0;
        state = REDPINE_DATAM;
        return kSetUpSlotUs;
    default: return state < REDPINE_BIND_DONE ? bind_slot() : 0;
    }
}

void initialize(int bind) {
    CLOCK_StopTimer();
    mixer_runtime = 50;
    fine = 0;
    const u32 id = get_tx_id();
    fixed_id = static_cast<u16>(id);
    format = 0;
    channr = 0;
    wait_left = 0;
    status_send = send_num = 0;
    hop_sequence(id, hop_data);
    chip_setup(0);
    if (bind) {
        PROTOCOL_SetBindState(BIND_FOREVER);
        state = REDPINE_BIND;
    } else {
        state = REDPINE_DATA1;
    }
    CLOCK_StartTimer(10000, redpine_cb);
}

const char* const* get_options(void) {
    if (!Model.proto_opts[PROTO_OPTS_LOOPTIME_FAST]) Model.proto_opts[PROTO_OPTS_LOOPTIME_FAST] = kDefaultLoop[0];
    if (!Model.proto_opts[PROTO_OPTS_LOOPTIME_SLOW]) Model.proto_opts[PROTO_OPTS_LOOPTIME_SLOW] = kDefaultLoop[1];
    Model.proto_opts[PROTO_OPTS_VTX_SEND] = 0;
    return redpine_opts;
}

}  // namespace

MODULE_ENTRY uintptr_t REDPINE_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT: initialize(0); return 0;
    case PROTOCMD_BIND: initialize(1); return 0;
    case PROTOCMD_DEINIT:
    case PROTOCMD_RESET:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : static_cast<uintptr_t>(-1);
    case PROTOCMD_NUMCHAN:
    case PROTOCMD_DEFAULT_NUMCHAN: return 16;
    case PROTOCMD_CURRENT_ID: return Model.fixed_id;
    case PROTOCMD_GETOPTIONS: return reinterpret_cast<uintptr_t>(get_options());
    default: return 0;
    }
}
