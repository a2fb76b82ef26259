// Radiolink: 34-byte packets with 16 channels of 11 bits on a 16-channel hop
// set from the transmitter identity; the receiver learns the transmitter
// from the data, so there is no bind phase. In the surface and air formats
// every sixth cycle asks for a reply, which becomes telemetry.
#include "config/model.h"
#include "mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/cc2500.h"
#include "protocol/tx_identity.h"
#include "target/drivers/mcu/stm32/clock.h"
#include "telemetry.h"

namespace {

enum { PROTOOPTS_FORMAT, PROTOOPTS_FREQ };
enum { FORMAT_SURFACE, FORMAT_AIR, FORMAT_DUMBO };
enum { RLINK_DATA, RLINK_RX1, RLINK_RX2 };
// Telemetry value ids of the Frsky type.
enum { kRssi = 1, kVolt1 = 2, kVolt2 = 3, kLqi = 4, kLocalRssi = 5 };

// Must stay 16: the shuffle and the hop choice pick an entry with a mask of 15.
constexpr int kHops = 16;
// Length, flags, 4 address bytes, 22 channel bytes, 2 of pseudo, 2 zeros, rf_ch_num and the sum.
constexpr int kPacketLen = 34;
// A length byte, the 15 bytes it announces and the two status bytes the chip appends.
constexpr int kReplyLen = 18;
constexpr u8 kReplyRequested = 0x02;
constexpr u32 kLqiPeriodMs = 2000;

const char* const radiolink_opts[] = {
    "Format", "Surface", "Air", "Dumbo", nullptr,
    "Freq-Fine", "-127", "127", nullptr,
    nullptr,
};

// The position is the register address, from 0x00 to 0x26, so no value can be inserted or dropped
// without shifting all that follow.
const u8 RLINK_init_values[] = {
    0x5B, 0x06, 0x5C, 0x07, 0xAB, 0xCD, 0x40, 0x04, 0x45, 0x00, 0x00, 0x06, 0x00, 0x5C, 0x62, 0x76,
    0x7A, 0x7F, 0x13, 0x23, 0xF8, 0x44, 0x07, 0x30, 0x18, 0x16, 0x6C, 0x43, 0x40, 0x91, 0x87, 0x6B,
    0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x00, 0x11,
};

u8 rx_tx_addr[5];
// One entry more than the hop set, because rf_ch_num can be 16. Slots pick from the first 16 only.
u8 hopping_frequency[kHops + 1];
u8 rf_ch_num;
u32 RLINK_rand1, RLINK_rand2;
u32 pseudo;
u8 packet[kPacketLen];
u8 packet_in[kReplyLen];
// Place in the reply cycle, 0 to 5; a valid reply sets it back to 0.
u8 packet_count;
u8 phase;
s8 freq_offset;
u16 pps_counter;
u32 pps_timer;

u32 step(u32 x) { return x * 0xA5E2A705u + 0x754DB79Bu; }
u32 RLINK_compute_start_id(u32 v) { return v * 0xF65EF9F9u + 0x2EDDF6CAu; }

// Swaps entries of the first 16, so no channel is lost or doubled. The index mixes two runs of the
// same generator, b staying 31 steps ahead of a; the 32-bit wrap is part of the sequence.
void RLINK_shuffle_freqs(u32 s) {
    u32 a = s, b = s;
    for (int i = 0; i < 31; ++i) b = step(b);
    for (int i = 0; i < kHops; ++i) {
        const u32 j = (a + b + (a >> 16) + (b >> 16)) & 15;
        const u8 t = hopping_frequency[i];
        hopping_frequency[i] = hopping_frequency[j];
        hopping_frequency[j] = t;
        a = step(a);
        b = step(b);
    }
    RLINK_rand2 = a;
    RLINK_rand1 = b;
}

// Lays out 16 channels 12 apart, shuffles them twice with seeds from the address, then replaces
// one. With rx_tx_addr[0] & 3 equal to 2, inc is 6, the channels run from 6 to 186 and the
// replacement is 198.
void RLINK_hop(void) {
    const u8 inc = static_cast<u8>((rx_tx_addr[0] & 3) * 3);
    for (int i = 0; i < kHops; ++i) hopping_frequency[i] = static_cast<u8>(inc + 12 * i);
    RLINK_shuffle_freqs(RLINK_compute_start_id((rx_tx_addr[1] << 8) + rx_tx_addr[0]));
    RLINK_shuffle_freqs(RLINK_compute_start_id((rx_tx_addr[3] << 8) + rx_tx_addr[2]));
    rf_ch_num = static_cast<u8>(rx_tx_addr[4] % 17);
    // Comes after both shuffles, or the entry would move away from the index sent as rf_ch_num. An
    // inc of 9 uses 6 here, which keeps the highest channel at 198.
    hopping_frequency[rf_ch_num] = static_cast<u8>((inc == 9 ? 6 : inc) + 192);
}

// The fifth byte only selects rf_ch_num and is not sent. For id 0x12345678 it is 0x58, and 88 % 17
// gives 3.
void set_address(u32 id) {
    rx_tx_addr[0] = static_cast<u8>(id >> 24);
    rx_tx_addr[1] = static_cast<u8>(id >> 16);
    rx_tx_addr[2] = static_cast<u8>(id >> 8);
    rx_tx_addr[3] = static_cast<u8>(id);
    rx_tx_addr[4] = static_cast<u8>(((id >> 8) & 0xF0) | (id & 0x0F));
}

// A channel at 0 gives 1023; 10000 works out to 2088 and is limited to 2047; -10000 works out to
// -42 and becomes 0.
u16 convert_channel(int n) {
    const s32 x = Channels[n] * 1024 / 10000;
    const s32 v = (x + 820) * 1706 / 1640 + 170;
    if (v & 0x8000 || v < 0) return 0;
    return static_cast<u16>(v > 2047 ? 2047 : v);
}

// Packets built at counts 4 and 5 ask for a reply. A valid answer to the first resets the count,
// so the second request goes out only after a miss. Dumbo never asks and so never enters the
// receive phases.
u8 flags(void) {
    const u8 reply = packet_count >= 4 ? kReplyRequested : 0;
    switch (Model.proto_opts[PROTOOPTS_FORMAT]) {
    case FORMAT_SURFACE: return reply | 0x01;
    case FORMAT_AIR: return reply | 0x21;
    default: return 0;
    }
}

void build_packet(void) {
    packet[0] = kPacketLen - 1;
    packet[1] = flags();
    for (int i = 0; i < 4; ++i) packet[2 + i] = rx_tx_addr[i];
    // 16 channels of 11 bits, least significant bit first.
    for (int i = 6; i < 28; ++i) packet[i] = 0;
    // A field shifted by more than 5 bits spills into a third byte: channel 2 starts at bit 22, a
    // shift of 6, and fills parts of packet[8] to packet[10]. The ORs rely on the bytes having
    // been cleared.
    for (int ch = 0, bit = 0; ch < 16; ++ch, bit += 11) {
        const u32 v = static_cast<u32>(convert_channel(ch)) << (bit & 7);
        packet[6 + bit / 8] |= static_cast<u8>(v);
        packet[7 + bit / 8] |= static_cast<u8>(v >> 8);
        if ((bit & 7) > 5) packet[8 + bit / 8] |= static_cast<u8>(v >> 16);
    }
}

// Needs the pseudo value of this very slot, so it runs after the hop. The sum covers bytes 1 to 32
// and leaves out the length.
void finish_packet(void) {
    packet[28] = static_cast<u8>(pseudo);
    packet[29] = static_cast<u8>(pseudo >> 8);
    packet[30] = packet[31] = 0;
    packet[32] = rf_ch_num;
    u8 sum = 0;
    for (int i = 1; i < 33; ++i) sum = static_cast<u8>(sum + packet[i]);
    packet[33] = sum;
}

// Written, then marked updated: the main loop reads the value behind the mark.
void store(int id, s32 v) {
    Telemetry.value[id] = v;
    TELEMETRY_SetUpdated(id);
}

// Bit 7 of the last byte is the chip's CRC result. Byte 6 must echo the flags of the request,
// which packet still holds because the next one is not yet built.
bool reply_valid(void) {
    if (packet_in[0] != 0x0F || !(packet_in[17] & 0x80) || packet_in[6] != packet[1]) return false;
    for (int i = 0; i < 4; ++i)
        if (packet_in[2 + i] != rx_tx_addr[i]) return false;
    return true;
}

void read_reply(void) {
    // The mask drops the FIFO overflow bit. Any other byte count is left unread and flushed before
    // the next reception.
    if ((CC2500_ReadReg(CC2500_3B_RXBYTES) & 0x7F) == kReplyLen) {
        CC2500_ReadData(packet_in, kReplyLen);
        if (reply_valid()) {
            // The chip reports a signed byte; flipping the top bit maps -128..127 to 0..255 in the
            // same order.
            store(kLocalRssi, packet_in[16] ^ 0x80);
            store(kRssi, packet_in[7] & 0x7F);
            store(kVolt1, packet_in[8] * 2);
            store(kVolt2, packet_in[9]);
            ++pps_counter;
            packet_count = 0;
        }
    }
    const u32 now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond clock wraps.
    if (now - pps_timer >= kLqiPeriodMs) {
        pps_timer = now;
        // Five slots of 19.9 ms make one answered cycle, about 20 in 2 s, so 20 replies read as
        // 100 and 12 as 60.
        store(kLqi, pps_counter * 5 > 100 ? 100 : pps_counter * 5);
        pps_counter = 0;
    }
}

u16 data_slot(void) {
    CC2500_SetPower(Model.tx_power);
    const s8 fine = static_cast<s8>(Model.proto_opts[PROTOOPTS_FREQ]);
    if (fine != freq_offset) {
        freq_offset = fine;
        CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<u8>(freq_offset));
    }
    CC2500_Strobe(CC2500_SIDLE);
    build_packet();
    // The low four bits choose the channel and the whole value travels in the packet. The modulo
    // keeps it below 30323, so it fits the two bytes.
    pseudo = (pseudo * 170 + 3) % 30323;
    CC2500_WriteReg(CC2500_0A_CHANNR, hopping_frequency[pseudo & 15]);
    finish_packet();
    CC2500_WriteData(packet, kPacketLen);
    packet_count = static_cast<u8>(packet_count >= 5 ? 0 : packet_count + 1);
    if (packet[1] & kReplyRequested) {
        phase = RLINK_RX1;
        // The waits 10500, 7400 and 2000 add up to 19900, so a slot with a reply lasts as long as
        // one without.
        return 10500;
    }
    return 19900;
}

u16 radiolink_callback(void) {
    switch (phase) {
    case RLINK_DATA: return data_slot();
    case RLINK_RX1:
        // The receive FIFO may only be flushed while the chip is idle.
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_Strobe(CC2500_SFRX);
        CC2500_SetTxRxMode(RX_EN);
        CC2500_Strobe(CC2500_SRX);
        phase = RLINK_RX2;
        return 7400;
    case RLINK_RX2:
        read_reply();
        CC2500_SetTxRxMode(TX_EN);
        phase = RLINK_DATA;
        return 2000;
    default: return 0;
    }
}

void initialize(void) {
    CLOCK_StopTimer();
    set_address(PROTO_TxIdentity(0x7649ECA9, true, 1));
    RLINK_hop();
    CC2500_Strobe(CC2500_SIDLE);
    for (u8 r = 0; r < sizeof RLINK_init_values; ++r) CC2500_WriteReg(r, RLINK_init_values[r]);
    // Must follow the table loop, which writes the sync word of the other formats to these
    // registers.
    if (Model.proto_opts[PROTOOPTS_FORMAT] == FORMAT_DUMBO) {
        CC2500_WriteReg(CC2500_04_SYNC1, 0xBA);
        CC2500_WriteReg(CC2500_05_SYNC0, 0xDC);
    }
    freq_offset = static_cast<s8>(Model.proto_opts[PROTOOPTS_FREQ]);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, static_cast<u8>(freq_offset));
    CC2500_SetTxRxMode(TX_EN);
    CC2500_SetPower(Model.tx_power);
    packet_count = 0;
    // The loader leaves the area as the last image had it: no link quality
    // is left over from it.
    pps_counter = 0;
    pps_timer = CLOCK_getms();
    phase = RLINK_DATA;
    CLOCK_StartTimer(19800, radiolink_callback);
}

}  // namespace

MODULE_ENTRY uintptr_t RADIOLINK_Cmds(enum ProtoCmds cmd) {
    switch (cmd) {
    case PROTOCMD_INIT:
    case PROTOCMD_BIND: initialize(); return 0;
    case PROTOCMD_DEINIT:
    case PROTOCMD_RESET:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : static_cast<uintptr_t>(-1);
    case PROTOCMD_CHECK_AUTOBIND: return 1;
    case PROTOCMD_NUMCHAN: return 16;
    case PROTOCMD_DEFAULT_NUMCHAN: return 8;
    case PROTOCMD_CURRENT_ID: return Model.fixed_id;
    case PROTOCMD_GETOPTIONS: return reinterpret_cast<uintptr_t>(radiolink_opts);
    case PROTOCMD_TELEMETRYSTATE:
        // Dumbo packets carry no reply request, so no telemetry can arrive.
        return Model.proto_opts[PROTOOPTS_FORMAT] == FORMAT_DUMBO ? PROTO_TELEM_UNSUPPORTED : PROTO_TELEM_ON;
    case PROTOCMD_TELEMETRYTYPE: return TELEM_FRSKY;
    default: return 0;
    }
}
