/*
 * Follows a hopping transmitter by keeping three things in step: the hop index, the radio tuning
 * and a timeout. Unbound, it sits on the bind channel while hear_bind fills the hop table; once
 * that is complete, hear_data takes over. An accepted data packet moves to the next hop and arms
 * the timeout, and missed() makes the same move when no packet comes. save() and load() carry the
 * binding as one line of text, so a loaded receiver skips the bind phase.
 */
#include "sim/peers/redpine_rx.h"

#include <cstdio>
#include <sstream>

#include "sim/chips/cc2500.h"

namespace sim {
namespace {

constexpr uint32_t kFreqWord = 0x5D93B1;
constexpr uint8_t kBindChannel = 0;
constexpr int kGroups = 10;  // bind packets carrying five hop entries each
constexpr int kSearchAfter = 2 * RedpineRx::kHops;

std::string hex4(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v);
    return b;
}

}  // namespace

Tuning RedpineRx::tuning_for(bool slow, uint8_t channel) {
    Tuning t;
    t.freq_hz = slow ? Cc2500::frequency(kFreqWord, 0xF8, 2, channel) : Cc2500::frequency(kFreqWord, 0x56, 3, channel);
    t.rate_bps = slow ? Cc2500::data_rate(0x93, 8) : Cc2500::data_rate(0x3B, 0x0D);
    t.sync = 0xD391;  // the chip's reset sync word, which Redpine keeps
    t.sync_bits = 16;
    t.format = slow ? 0 : 7;  // 2-FSK or MSK, no whitening
    return t;
}

RedpineRx::RedpineRx(Scheduler& s, Air& air, bool slow) : Receiver(s, air), slow_(slow) { bind(); }

void RedpineRx::tune(uint8_t channel) {
    // Bind packets use the fast settings even for a slow receiver, so bound_ must be set before
    // tuning to a hop.
    tuning_ = tuning_for(bound_ && slow_, channel);
    since_ = sched_.now();
}

void RedpineRx::set_power(bool on) {
    on_ = on;
    sched_.cancel(timeout_);
    if (!on) return;
    // No timeout is armed here, so the receiver stays on this hop until hear_data accepts a packet
    // and zeroes the count.
    misses_in_row_ = kSearchAfter;  // look for the transmitter afresh
    tune(bound_ ? hops_[hop_] : kBindChannel);
}

void RedpineRx::bind() {
    bound_ = false;
    groups_seen_ = 0;
    sched_.cancel(timeout_);
    tune(kBindChannel);
}

void RedpineRx::hear(const AirPacket& p) {
    // The exact size check lets the decoders index up to byte 10 without further tests.
    if (!p.crc || p.bytes.size() != 11 || p.bytes[0] != 0x0A) return;
    if (!bound_ && p.bytes[1] == 0x03 && p.bytes[2] == 0x01) hear_bind(p);
    else if (bound_) hear_data(p);
}

void RedpineRx::hear_bind(const AirPacket& p) {
    const uint16_t id = static_cast<uint16_t>(p.bytes[3] | p.bytes[4] << 8);
    // A new id restarts the collection, so a finished table never mixes the hops of two
    // transmitters.
    if (groups_seen_ == 0 || id != id_) {
        id_ = id;
        groups_seen_ = 0;
        log("bind id=" + hex4(id));
    }
    const int k = p.bytes[5];
    // The start index must be 0, 5, ... 45, which keeps the group bit in 0..9. At 45 the fifth
    // entry would be hop 49, past the table, and is dropped.
    if (k % 5 || k >= kGroups * 5) return;
    for (int i = 0; i < 5; ++i)
        if (k + i < kHops) hops_[k + i] = p.bytes[6 + i];
    // Groups may arrive in any order and repeat; binding waits for all ten bits, 0x3FF.
    groups_seen_ |= static_cast<uint16_t>(1u << (k / 5));
    if (groups_seen_ != (1u << kGroups) - 1) return;
    bound_ = true;
    hop_ = 0;
    misses_in_row_ = kSearchAfter;  // wait on the first hop for the first data packet
    log("bound id=" + hex4(id_));
    tune(hops_[0]);
}

void RedpineRx::hear_data(const AirPacket& p) {
    const std::vector<uint8_t>& b = p.bytes;
    if ((b[1] | b[2] << 8) != id_) return;
    count_heard(p.end);
    const int c1 = b[3] | (b[4] & 7) << 8;
    std::ostringstream ev;
    if (c1 < 10) {
        // Channel 1 never goes below 10: this is a video-transmitter frame.
        ev << "vtx hop=" << hop_ << " band=" << int(b[5]) << " channel=" << int(b[6]) << " power=" << int(b[7]);
    } else {
        // Four 11-bit values are packed low bits first, with four switch bits in the gaps. For the
        // second, b[4]=0x50 and b[5]=0x32 give 5 | 0x320 = 805.
        channels_ = {c1, b[4] >> 4 | (b[5] & 0x7F) << 4, b[6] | (b[7] & 7) << 8, b[7] >> 4 | (b[8] & 0x7F) << 4,
                     b[4] >> 3 & 1, b[5] >> 7, b[7] >> 3 & 1, b[8] >> 7};
        for (int i = 0; i < 8; ++i) channels_.push_back(b[9] >> i & 1);
        ev << "data hop=" << hop_ << " c=";
        for (size_t i = 0; i < channels_.size(); ++i) ev << (i ? "," : "") << channels_[i];
    }
    log(ev.str());
    misses_in_row_ = 0;
    hop_ = (hop_ + 1) % kHops;
    tune(hops_[hop_]);
    // Loop time in tenths of a millisecond (fast) or in milliseconds (slow).
    expect_next(slow_ ? us(1000) * b[10] : us(100) * b[10]);
    sched_.cancel(timeout_);
    // Half a period of slack: with b[10]=70 in fast format the period is 7 ms and the deadline
    // 10.5 ms after this packet's start. missed() then steps by whole periods, which keeps the
    // slack.
    timeout_ = sched_.at(p.start + period_ + period_ / 2, [this] { missed(); });
}

// A zero period would make missed() re-arm at the same instant, burning through the hops without
// time passing.
void RedpineRx::expect_next(Time period) { period_ = period ? period : us(100); }

void RedpineRx::missed() {
    ++lost_;
    log("lost hop=" + std::to_string(hop_) + " total=" + std::to_string(lost_));
    if (++misses_in_row_ >= kSearchAfter) return;  // dwell here until the transmitter comes round
    hop_ = (hop_ + 1) % kHops;
    tune(hops_[hop_]);
    timeout_ = sched_.at(sched_.now() + period_, [this] { missed(); });
}

std::string RedpineRx::save() const {
    if (!bound_) return "redpine unbound";
    std::ostringstream s;
    s << "redpine id=" << hex4(id_) << " hops=";
    for (int i = 0; i < kHops; ++i) s << (i ? "," : "") << int(hops_[i]);
    return s.str();
}

bool RedpineRx::load(const std::string& line) {
    std::istringstream in(line);
    std::string name, id, hops;
    if (!(in >> name >> id >> hops) || name != "redpine" || id.rfind("id=", 0) || hops.rfind("hops=", 0))
        return false;
    // Parsed into a local table, so a list that is too short leaves the present binding alone.
    // Entries after the 49th are ignored.
    std::array<uint8_t, kHops> h{};
    std::istringstream list(hops.substr(5));
    int n = 0;
    for (std::string v; std::getline(list, v, ',') && n < kHops; ++n) h[n] = static_cast<uint8_t>(std::stoi(v));
    if (n != kHops) return false;
    id_ = static_cast<uint16_t>(std::stoul(id.substr(3), nullptr, 16));
    hops_ = h;
    bound_ = true;
    hop_ = 0;
    misses_in_row_ = kSearchAfter;
    tune(hops_[0]);
    return true;
}

Receiver::Link RedpineRx::link() const {
    Link l;
    l.packets_per_s = packets_per_s();
    l.hop = bound_ ? hop_ : -1;
    l.id = id_;
    l.channels = channels_;
    return l;
}

}  // namespace sim
