// Propel: a bind handshake on a fixed address and channel exchanges the
// transmitter and receiver ids; then 14-byte packets every 10 ms on a
// four-channel hop set, each acknowledged by the receiver.
#include <string.h>

#include "config/model.h"
#include "mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/tx_identity.h"
#include "target/drivers/mcu/stm32/clock.h"

namespace {

// Binds to a receiver and then streams stick and switch values to it through an NRF24L01.
// PROPEL_init derives the identity, sets up the radio and starts the timer; from then on
// PROPEL_callback runs as a state machine on phase, and each return value is the wait in
// microseconds until its next step. Binding offers the transmitter address, takes the receiver's
// id from an acknowledgement payload and repeats both until the receiver confirms them. The phases
// share one packet buffer, which must be complete before PROPEL_checksum closes it and send loads
// it.
enum { PROPEL_BIND1, PROPEL_BIND2, PROPEL_BIND3, PROPEL_DATA1 };
enum {
    AILERON, ELEVATOR, THROTTLE, RUDDER, CHANNEL5, CHANNEL6, CHANNEL7, CHANNEL8, CHANNEL9, CHANNEL10, CHANNEL11,
    CHANNEL12, CHANNEL13, CHANNEL14,
};

constexpr u8 kPacketLen = 14;
constexpr u8 kBindChannel = 0x23;
constexpr u8 kBindConfirmed = 0xA3;
constexpr u8 kConfirmPackets = 20;
// Four sets of three channels; rf_ch_num picks the set.
constexpr u8 PROPEL_hopping[12] = {0x47, 0x36, 0x27, 0x44, 0x33, 0x0D, 0x3C, 0x2E, 0x1B, 0x39, 0x2A, 0x18};
constexpr u8 kBindAddress[5] = {0x99, 0x77, 0x55, 0x33, 0x11};

u8 rx_tx_addr[5];
u8 rx_id[5];
u8 rf_ch_num;
u8 hopping_frequency[4];
u8 hopping_frequency_no;
u8 phase;
// Counts down the data packets that still carry the fixed confirmation bytes instead of the
// switches.
u8 bind_phase;
u8 packet[kPacketLen];
u8 packet_in[32];

bool all(u8 s, u8 mask, u8 a) { return (s & mask) == a; }

// Byte 12 is the sum of bytes 0 to 11 modulo 256, and byte 13 is derived from that sum bit by bit.
// A sum of 0xD5 gives 0x0F from its low nibble, then 0x10, 0x20 and 0x80 are added, so byte 13 is
// 0xBF.
void PROPEL_checksum(void) {
    u8 s = 0;
    for (int i = 0; i < 12; ++i) s = static_cast<u8>(s + packet[i]);
    u8 o = static_cast<u8>((s & 0x0F) ^ 0x0A);
    if (((s >> 4) & 1) == (s & 1)) o |= 0x10;
    if (all(s, 0x32, 0x02) || all(s, 0x32, 0x20) || all(s, 0x23, 0x02) || all(s, 0x23, 0x20) ||
        all(s, 0x33, 0x33) || all(s, 0x33, 0x11))
        o |= 0x20;
    if (all(s, 0x70, 0) || all(s, 0x62, 0x62) || all(s, 0x62, 0) || all(s, 0x52, 0) || all(s, 0x61, 0) ||
        all(s, 0x43, 0) || all(s, 0x71, 0x71) || all(s, 0x53, 0x53))
        o |= 0x40;
    if (all(s, 0xC0, 0x80) || all(s, 0xB0, 0x80) || all(s, 0xA2, 0x80) || all(s, 0x92, 0x80) ||
        all(s, 0xA1, 0x80) || all(s, 0x83, 0x80) || all(s, 0xE2, 0x62) || all(s, 0xF1, 0x71) || all(s, 0xD3, 0x53))
        o |= 0x80;
    packet[12] = s;
    packet[13] = o;
}

void send(bool flush_rx) {
    // Writing ones clears the RX_DR, TX_DS and MAX_RT flags, so the next status read tells about
    // this packet. A payload that ran out of retries stays in the chip's FIFO until it is flushed.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    if (flush_rx) NRF24L01_FlushRx();
    NRF24L01_WritePayload(packet, kPacketLen);
}

void PROPEL_bind_packet(bool valid_rx_id) {
    memset(packet, 0, sizeof packet);
    packet[0] = 0xD0;
    memcpy(packet + 1, rx_tx_addr, 4);
    // Without a known receiver, bytes 5 to 8 stay zero from the memset.
    if (valid_rx_id) memcpy(packet + 5, rx_id, 4);
    packet[9] = rf_ch_num;
    packet[11] = 0x05;
    PROPEL_checksum();
    send(true);
}

// Clamps to -10000..10000 and maps linearly. With 47 and 207 the centre gives 47 + 10000 * 160 /
// 20000 = 127; passing the ends swapped reverses the direction.
u8 scale_channel(int ch, int destMin, int destMax) {
    s32 v = Channels[ch];
    if (v > 10000) v = 10000;
    const s32 x = v < -10000 ? 0 : v + 10000;
    return static_cast<u8>(destMin + x * (destMax - destMin) / 20000);
}

u8 on(int ch, int bit) { return static_cast<u8>(Channels[ch] > 0 ? 1 << bit : 0); }

void PROPEL_data_packet(void) {
    packet[0] = 0xC0;
    packet[1] = scale_channel(THROTTLE, 47, 207);
    packet[2] = scale_channel(RUDDER, 207, 47);
    packet[3] = scale_channel(ELEVATOR, 47, 207);
    packet[4] = scale_channel(AILERON, 207, 47);
    memset(packet + 5, 0x40, 4);
    if (bind_phase) {
        --bind_phase;
        packet[9] = 0;
        packet[10] = 0x80;
    } else {
        packet[9] = static_cast<u8>(on(CHANNEL14, 0) | 0x02 | on(CHANNEL10, 2) | on(CHANNEL12, 3) | on(CHANNEL8, 4) |
                                    on(CHANNEL11, 5) | on(CHANNEL6, 6) | on(CHANNEL7, 7));
        // Bit 7 carries CHANNEL5, the one channel no other bit sends (the
        // aileron already has byte 4).
        packet[10] = static_cast<u8>(on(CHANNEL13, 5) | on(CHANNEL9, 6) | on(CHANNEL5, 7));
    }
    packet[11] = 0x05;
    PROPEL_checksum();
}

// The acknowledgement payload, when one came and it fits.
bool read_reply(void) {
    // A usable reply holds a leading byte and a four-byte id, hence at least 5; the chip's
    // payloads end at 32 bytes, so a larger width is corrupt and the FIFO is flushed.
    const u8 width = NRF24L01_ReadReg(NRF24L01_60_R_RX_PL_WID);
    if (width < 5 || width > sizeof packet_in) {
        NRF24L01_FlushRx();
        return false;
    }
    NRF24L01_ReadPayload(packet_in, width);
    return true;
}

// Acknowledgements come back to the transmit address on pipe 0, so both registers must hold the
// same value.
void set_address(const u8* addr) {
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

// With no flag set yet the phase stays as it is, and the status is polled again after 1500 us
// while the chip is still retrying.
u16 bind2(void) {
    const u8 status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    if (status & NRF24L01_RX_DR) {
        if (!read_reply()) {
            phase = PROPEL_BIND1;
            return 1500;
        }
        memcpy(rx_id, packet_in + 1, 4);
        PROPEL_bind_packet(true);
        phase = PROPEL_BIND3;
        return 10000;
    }
    // Given up, or acknowledged without the receiver's id: send again.
    if (status & (NRF24L01_MAX_RT | NRF24L01_TX_DS)) phase = PROPEL_BIND1;
    return 1500;
}

bool same_id(const u8* id) {
    for (int i = 0; i < 4; ++i)
        if (id[i] != rx_id[i]) return false;
    return true;
}

u16 bind3(void) {
    // The order matters: packet_in is fresh only after read_reply succeeds, so the marker and id
    // are compared last.
    if ((NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR) && read_reply() &&
        packet_in[0] == kBindConfirmed && same_id(packet_in + 1)) {
        phase = PROPEL_DATA1;
        bind_phase = kConfirmPackets;
        PROTOCOL_SetBindState(0);
        return 10000;
    }
    // The first packet with the receiver's id, sent by bind2, still used the bind address; the
    // repeats go to the transmitter's own. This goes on without limit until a confirmation comes.
    set_address(rx_tx_addr);
    PROPEL_bind_packet(true);
    return 10000;
}

u16 PROPEL_callback(void) {
    switch (phase) {
    case PROPEL_BIND1:
        PROPEL_bind_packet(false);
        phase = PROPEL_BIND2;
        return 1500;
    case PROPEL_BIND2: return bind2();
    case PROPEL_BIND3: return bind3();
    case PROPEL_DATA1:
        PROPEL_data_packet();
        // Channel and power are set before send loads the payload, so that they apply to this
        // packet.
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, hopping_frequency[hopping_frequency_no]);
        hopping_frequency_no = (hopping_frequency_no + 1) & 3;
        // A model without an amplifier holds the highest level of them all;
        // the chip's own highest is its 0 dBm.
        NRF24L01_SetPower(Model.tx_power > NRF24L01_MAX_POWER ? NRF24L01_MAX_POWER : static_cast<u8>(Model.tx_power));
        send(false);
        return 10000;
    default: return 1500;
    }
}

// The identity, and from it the hop set and the transmitter address, which
// stays the same at every start for the same transmitter and fixed id.
void PROPEL_initialize_txid(void) {
    const u32 state = PROTO_TxIdentity(0xB2C54A2F, false, 4);
    // The low two bits choose the hop set and are also part of address byte 0. A state of
    // 0x12345678 gives set 0 and address bytes 78 56 34 12.
    rf_ch_num = state & 3;
    for (int i = 0; i < 4; ++i) rx_tx_addr[i] = static_cast<u8>(state >> (8 * i));
}

void PROPEL_RF_init(void) {
    NRF24L01_Initialize();
    // All three interrupt sources are masked from the chip's pin, as the callback polls the status
    // register.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x7F);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x3F);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    // Up to six resends, 1000 us apart.
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x36);
    set_address(kBindAddress);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, kBindChannel);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    // The receiver's id arrives as an acknowledgement payload of variable length, which needs
    // these features and the dynamic lengths enabled above.
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    NRF24L01_SetTxRxMode(TX_EN);
}

void PROPEL_init(void) {
    CLOCK_StopTimer();
    rx_tx_addr[4] = 0x11;
    PROPEL_initialize_txid();
    // Needs rf_ch_num from the call above: set 2 starts at entry 6 and gives 0x3C, 0x2E, 0x1B,
    // with the bind channel as the fourth hop.
    memcpy(hopping_frequency, PROPEL_hopping + 3 * rf_ch_num, 3);
    hopping_frequency[3] = kBindChannel;
    memset(rx_id, 0, sizeof rx_id);
    bind_phase = 0;
    PROPEL_RF_init();
    hopping_frequency_no = 0;
    phase = PROPEL_BIND1;
    PROTOCOL_SetBindState(BIND_FOREVER);
    CLOCK_StartTimer(500, PROPEL_callback);
}

}  // namespace

MODULE_ENTRY uintptr_t PROTO_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT:
    case PROTOCMD_BIND: PROPEL_init(); return 0;
    case PROTOCMD_DEINIT:
    case PROTOCMD_RESET:
        CLOCK_StopTimer();
        // The module probe reads the sign: positive means the chip answered, negative that it is
        // missing.
        return NRF24L01_Reset() ? 1 : static_cast<uintptr_t>(-1);
    case PROTOCMD_CHECK_AUTOBIND: return 1;
    case PROTOCMD_NUMCHAN:
    case PROTOCMD_DEFAULT_NUMCHAN: return 14;
    case PROTOCMD_CURRENT_ID: return Model.fixed_id;
    default: return 0;
    }
}
