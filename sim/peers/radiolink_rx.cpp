/*
 * Simulates a receiver that scans until a valid data packet arrives, then follows the transmitter
 * from hop to hop. hear() checks the packet, takes the address if unbound, decodes the channels
 * and passes the packet's counter to follow(), which tunes to the next channel and arms a timeout.
 * If that expires, missed() advances the counter by itself, and after enough misses in a row it
 * returns to scan(). Scanning, following and missing share the one timeout_ handle, so a new wait
 * replaces the old one.
 */
#include "sim/peers/radiolink_rx.h"

#include <cstdio>
#include <sstream>

#include "sim/chips/cc2500.h"

namespace sim {
namespace {

constexpr Time kCycle = us(19900);
constexpr Time kDwell = ms(400);  // on each scanned channel
constexpr int kRescanAfter = 50;  // missed cycles before it scans again

uint32_t step(uint32_t x) { return x * 0xA5E2A705u + 0x754DB79Bu; }
// The counter sequence, for example 0, 3, 513; the result stays below 30323.
uint16_t next_pseudo(uint16_t p) { return static_cast<uint16_t>((p * 170u + 3) % 30323); }

std::string hex8(const std::array<uint8_t, 4>& a) {
    char b[12];
    std::snprintf(b, sizeof b, "%02x%02x%02x%02x", a[0], a[1], a[2], a[3]);
    return b;
}

void shuffle(std::array<uint8_t, 17>& h, uint32_t s) {
    uint32_t a = s, b = s;
    // b runs 31 steps ahead of a, so each swap index mixes two distant points of the same
    // sequence.
    for (int i = 0; i < 31; ++i) b = step(b);
    // Just the first 16 entries are swapped; the 17th stays in place.
    for (int i = 0; i < 16; ++i) {
        std::swap(h[i], h[(a + b + (a >> 16) + (b >> 16)) & 15]);
        a = step(a);
        b = step(b);
    }
}

}  // namespace

std::array<uint8_t, RadiolinkRx::kHops + 1> RadiolinkRx::hop_set(const std::array<uint8_t, 4>& addr) {
    std::array<uint8_t, kHops + 1> h{};
    const int inc = (addr[0] & 3) * 3;
    // The low two bits of the address pick one of four channel grids: 1 gives 3, 15, 27 and so on
    // up to 183.
    for (int i = 0; i < kHops; ++i) h[i] = static_cast<uint8_t>(inc + 12 * i);
    const auto start = [](uint32_t v) { return v * 0xF65EF9F9u + 0x2EDDF6CAu; };
    shuffle(h, start(addr[1] << 8 | addr[0]));
    shuffle(h, start(addr[3] << 8 | addr[2]));
    const uint8_t fifth = static_cast<uint8_t>((addr[2] & 0xF0) | (addr[3] & 0x0F));
    // One slot is replaced by a channel above the grid. With addr[2] = 0x5A and addr[3] = 0xC7,
    // fifth is 0x57 = 87, so slot 2 changes. Slot 16 can be chosen too, but hops are indexed with
    // & 15, so the set in use then stays as shuffled.
    h[fifth % 17] = static_cast<uint8_t>((inc == 9 ? 6 : inc) + 192);
    return h;
}

Tuning RadiolinkRx::tuning_for(bool dumbo, uint8_t channel) {
    Tuning t;
    t.freq_hz = Cc2500::frequency(0x5C6276, 0xF8, 3, channel);
    t.rate_bps = Cc2500::data_rate(0x7F, 0x0A);
    t.sync = dumbo ? 0xBADC : 0xABCD;
    t.sync_bits = 16;
    t.format = 0x41;  // GFSK, whitened
    return t;
}

RadiolinkRx::RadiolinkRx(Scheduler& s, Air& air, bool dumbo) : Receiver(s, air), dumbo_(dumbo) { bind(); }

RadiolinkRx::~RadiolinkRx() {
    // Both callbacks capture this, so neither may outlive the object.
    sched_.cancel(timeout_);
    sched_.cancel(reply_);
}

void RadiolinkRx::tune(uint8_t channel) {
    tuning_ = tuning_for(dumbo_, channel);
    // Air::deliver() skips packets that began before this moment, so retuning in mid-packet loses
    // that packet.
    since_ = sched_.now();
}

// Dwells on one channel of each possible hop set in turn.
void RadiolinkRx::scan() {
    const int k = scan_step_++;
    // Steps 0 to 3 try channels 0, 3, 6 and 9, step 4 tries 12, and step 63 tries 189 before the
    // sweep starts over. The step is kept between scans, so a new scan resumes where the last one
    // stopped.
    tune(static_cast<uint8_t>((k % 4) * 3 + 12 * ((k / 4) % kHops)));
    sched_.cancel(timeout_);
    timeout_ = sched_.at(sched_.now() + kDwell, [this] { scan(); });
}

void RadiolinkRx::set_power(bool on) {
    on_ = on;
    sched_.cancel(timeout_);
    if (on) scan();
}

void RadiolinkRx::bind() {
    bound_ = false;
    set_power(true);
}

bool RadiolinkRx::set_telemetry(uint8_t rssi, uint8_t volt1, uint8_t volt2) {
    rssi_ = rssi;
    volt1_ = volt1;
    volt2_ = volt2;
    return true;
}

void RadiolinkRx::hear(const AirPacket& p) {
    const std::vector<uint8_t>& b = p.bytes;
    // The exact length check is what makes the fixed offsets below valid.
    if (!p.crc || b.size() != 34 || b[0] != 0x21 || !on_) return;
    uint8_t sum = 0;
    for (int i = 1; i < 33; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    if (sum != b[33]) return;
    const std::array<uint8_t, 4> addr = {b[2], b[3], b[4], b[5]};
    // Holds during a rescan as well: until bind() is called, other transmitters are ignored.
    if (bound_ && addr != addr_) return;
    if (!bound_) {
        addr_ = addr;
        hops_ = hop_set(addr);
        bound_ = true;
        log("bound id=" + hex8(addr_));
    }
    count_heard(p.end);
    channels_.clear();
    for (int ch = 0, bit = 0; ch < 16; ++ch, bit += 11) {
        // A channel can span three bytes: channel 2 starts at bit 22, so it needs 6 + 11 = 17
        // bits. The last channel ends with byte 27, and the bound keeps the counter in bytes 28
        // and 29 out of it.
        const uint32_t w = b[6 + bit / 8] | b[7 + bit / 8] << 8 | (bit / 8 + 8 < 28 ? b[8 + bit / 8] << 16 : 0);
        channels_.push_back(static_cast<int>((w >> (bit & 7)) & 0x7FF));
    }
    std::ostringstream ev;
    ev << "data hop=" << int(p.channel) << " c=";
    for (size_t i = 0; i < channels_.size(); ++i) ev << (i ? "," : "") << channels_[i];
    log(ev.str());
    if (b[1] & 0x02) reply(p);
    misses_ = 0;
    // Timed from the packet's start, as the cycle runs from start to start.
    follow(static_cast<uint16_t>(b[28] | b[29] << 8), p.start);
}

void RadiolinkRx::follow(uint16_t pseudo, Time packet_start) {
    pseudo_ = next_pseudo(pseudo);
    // The low four bits select the hop: a packet carrying 3 leads to 513, which is hop 1.
    tune(hops_[pseudo_ & 15]);
    sched_.cancel(timeout_);
    // Expires half a cycle after the next packet is due, 29.85 ms after this one began. Later
    // misses then fall a full cycle apart, midway between expected packets.
    timeout_ = sched_.at(packet_start + kCycle + kCycle / 2, [this] { missed(); });
}

void RadiolinkRx::missed() {
    ++lost_;
    log("lost total=" + std::to_string(lost_));
    // The 50th miss in a row comes about one second after the last packet began; scan() then sets
    // its own timeout.
    if (++misses_ >= kRescanAfter) {
        misses_ = 0;
        return scan();
    }
    // The next packet's channel follows from the counter the missed one carried.
    pseudo_ = next_pseudo(pseudo_);
    tune(hops_[pseudo_ & 15]);
    timeout_ = sched_.at(sched_.now() + kCycle, [this] { missed(); });
}

void RadiolinkRx::reply(const AirPacket& p) {
    std::vector<uint8_t> bytes = {0x0F, 0x00, addr_[0], addr_[1], addr_[2], addr_[3], p.bytes[1], rssi_, volt1_, volt2_,
                                  0, 0, 0, 0, 0, 0};
    // Preamble, sync word, the bytes and the CRC.
    const size_t air_bytes = 4 + 2 + bytes.size() + 2;
    const AirPacket r = answer(p, "RADIOLINK-RX", std::move(bytes), kReplyDelay, air_bytes);
    log("reply rssi=" + std::to_string(rssi_) + " volt1=" + std::to_string(volt1_) + " volt2=" + std::to_string(volt2_));
    sched_.cancel(reply_);
    reply_ = sched_.at(r.start, [this, r] { air_.transmit(r, this); });
}

std::string RadiolinkRx::save() const { return bound_ ? "radiolink id=" + hex8(addr_) : "radiolink unbound"; }

bool RadiolinkRx::load(const std::string& line) {
    std::istringstream in(line);
    std::string name, id;
    // rfind() gives 0 when the word begins with "id=", and 11 characters leave exactly eight hex
    // digits.
    if (!(in >> name >> id) || name != "radiolink" || id.rfind("id=", 0) || id.size() != 11) return false;
    const unsigned long v = std::stoul(id.substr(3), nullptr, 16);
    addr_ = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    // Rebuilt because save() stores just the address. Tuning is left alone, so following begins
    // with the next packet heard from this transmitter.
    hops_ = hop_set(addr_);
    bound_ = true;
    return true;
}

Receiver::Link RadiolinkRx::link() const {
    Link l;
    l.packets_per_s = packets_per_s();
    l.hop = bound_ ? pseudo_ & 15 : -1;
    l.id = static_cast<uint32_t>(addr_[0] << 24 | addr_[1] << 16 | addr_[2] << 8 | addr_[3]);
    l.channels = channels_;
    return l;
}

}  // namespace sim
