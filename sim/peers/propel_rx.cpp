#include "sim/peers/propel_rx.h"

#include <cstdio>
#include <sstream>

#include "sim/chips/nrf24l01.h"

namespace sim {
namespace {

constexpr std::array<uint8_t, 5> kBindAddress = {0x99, 0x77, 0x55, 0x33, 0x11};
constexpr uint8_t kBindChannel = 0x23;
constexpr uint8_t kHopSets[4][3] = {{0x47, 0x36, 0x27}, {0x44, 0x33, 0x0D}, {0x3C, 0x2E, 0x1B}, {0x39, 0x2A, 0x18}};
constexpr Time kAckDelay = us(130);
constexpr Time kPeriod = ms(10);
constexpr int kSearchAfter = 8;

std::string hex(const uint8_t* b, int n) {
    std::string s;
    char d[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(d, sizeof d, "%02x", b[i]);
        s += d;
    }
    return s;
}

// The check value of bytes 0..11, as the transmitter makes it.
bool check_ok(const std::vector<uint8_t>& p) {
    uint8_t s = 0;
    for (int i = 0; i < 12; ++i) s = static_cast<uint8_t>(s + p[i]);
    return p[12] == s && (p[13] & 0x0F) == ((s & 0x0F) ^ 0x0A);
}

}  // namespace

PropelRx::PropelRx(Scheduler& s, Air& air, uint32_t id) : Receiver(s, air), id_(id) { bind(); }

PropelRx::~PropelRx() {
    sched_.cancel(timeout_);
    for (Scheduler::Handle& h : acks_) sched_.cancel(h);
}

void PropelRx::listen(const std::array<uint8_t, 5>& addr, uint8_t ch) {
    tuning_ = Nrf24l01::tuning_for(ch, 0x0F, std::vector<uint8_t>(addr.begin(), addr.end()));
    since_ = sched_.now();
}

void PropelRx::set_power(bool on) {
    on_ = on;
    sched_.cancel(timeout_);
    if (on) {
        stage_ = Stage::Bind;
        loaded_ = false;
        listen(kBindAddress, kBindChannel);
    }
}

void PropelRx::bind() {
    has_tx_ = false;
    set_power(true);
}

void PropelRx::ack(const AirPacket& p, std::vector<uint8_t> payload) {
    const int control = static_cast<int>(payload.size() << 3 | (p.control & 6));
    // Preamble, 5 address bytes, the 9-bit control field, the payload, the CRC.
    const size_t air_bytes = 1 + 5 + 2 + payload.size() + 2;
    AirPacket a = answer(p, "PROPEL-RX", std::move(payload), kAckDelay, air_bytes);
    a.control = control;
    while (!acks_.empty() && acks_.front().t < sched_.now()) acks_.pop_front();
    acks_.push_back(sched_.at(a.start, [this, a] { air_.transmit(a, this); }));
}

void PropelRx::hear(const AirPacket& p) {
    if (p.control < 0 || p.bytes.size() != 14 || !check_ok(p.bytes)) return;
    if (p.bytes[0] == 0xD0) hear_bind(p);
    else if (p.bytes[0] == 0xC0 && stage_ != Stage::Bind) hear_data(p);
}

void PropelRx::hear_bind(const AirPacket& p) {
    const uint8_t* b = p.bytes.data();
    const std::array<uint8_t, 5> tx = {b[1], b[2], b[3], b[4], 0x11};
    if (has_tx_ && tx != tx_) return;  // bound to another transmitter
    const uint8_t id[4] = {uint8_t(id_), uint8_t(id_ >> 8), uint8_t(id_ >> 16), uint8_t(id_ >> 24)};
    std::vector<uint8_t> reply(14, 0);
    for (int i = 0; i < 4; ++i) reply[1 + i] = id[i];
    const bool named = b[5] == id[0] && b[6] == id[1] && b[7] == id[2] && b[8] == id[3];
    if (stage_ == Stage::Bind && !named) {
        if (!loaded_) log("bind tx=" + hex(b + 1, 4));
        reply[0] = 0xA1;
        ack(p, loaded_ ? reply : std::vector<uint8_t>{});
        loaded_ = true;
        return;
    }
    if (!named) return;
    if (stage_ == Stage::Bind) {
        // Named on the bind address: move to the transmitter's own address.
        ack(p, {});
        for (int i = 0; i < 3; ++i) hops_[i] = kHopSets[b[9] & 3][i];
        hops_[3] = kBindChannel;
        tx_ = tx;
        stage_ = Stage::Confirm;
        listen(tx_, kBindChannel);
        return;
    }
    reply[0] = 0xA3;
    ack(p, reply);
    log("bound id=" + hex(id, 4) + " tx=" + hex(tx_.data(), 4));
    has_tx_ = true;
    // Data starts on the first hop once the transmitter has read the
    // confirmation (its next slot, 10 ms on); one that missed it sends its
    // bind packet again, which the search finds.
    stage_ = Stage::Data;
    hop_ = 0;
    misses_ = 0;
    listen(tx_, hops_[0]);
    sched_.cancel(timeout_);
    timeout_ = sched_.at(p.end + 2 * kPeriod + kPeriod / 2, [this] { missed(); });
}

void PropelRx::hear_data(const AirPacket& p) {
    ack(p, {});
    const std::vector<uint8_t>& b = p.bytes;
    if (stage_ == Stage::Confirm) {
        stage_ = Stage::Data;
        hop_ = 3;  // heard on the bind channel, the fourth of the set
    }
    sched_.cancel(timeout_);
    count_heard(p.end);
    // Aileron, elevator, throttle, rudder as sent, then the switches.
    channels_ = {b[4], b[3], b[1], b[2]};
    std::ostringstream ev;
    ev << "data hop=" << hop_;
    if (b[9] & 0x02) {
        static constexpr int kBits[10][2] = {{10, 7}, {9, 6}, {9, 7}, {9, 4}, {10, 6}, {9, 2}, {9, 5}, {9, 3}, {10, 5}, {9, 0}};
        for (const auto& [byte, bit] : kBits) channels_.push_back(b[byte] >> bit & 1);
    } else {
        ev << " confirm";
    }
    ev << " c=" << channel_list();
    log(ev.str());
    misses_ = 0;
    hop_ = (hop_ + 1) & 3;
    listen(tx_, hops_[hop_]);
    timeout_ = sched_.at(p.start + kPeriod + kPeriod / 2, [this] { missed(); });
}

// Following, a miss moves on to the next hop. After many in a row it
// searches on the bind channel, a period at a time on the bind address (a
// transmitter that starts again binds first) and on the transmitter's (one
// that kept sending comes round to the fourth hop).
void PropelRx::missed() {
    if (misses_ < kSearchAfter) {
        ++lost_;
        log("lost hop=" + std::to_string(hop_) + " total=" + std::to_string(lost_));
    }
    if (++misses_ < kSearchAfter) {
        hop_ = (hop_ + 1) & 3;
        listen(tx_, hops_[hop_]);
    } else if (misses_ % 2) {
        stage_ = Stage::Bind;
        loaded_ = false;
        listen(kBindAddress, kBindChannel);
    } else {
        stage_ = Stage::Confirm;
        listen(tx_, kBindChannel);
    }
    timeout_ = sched_.at(sched_.now() + kPeriod, [this] { missed(); });
}

std::string PropelRx::save() const {
    char b[64];
    std::snprintf(b, sizeof b, "propel id=%08x", id_);
    return has_tx_ ? std::string(b) + " tx=" + hex(tx_.data(), 4) : std::string(b);
}

bool PropelRx::load(const std::string& line) {
    std::istringstream in(line);
    std::string name, id, tx;
    if (!(in >> name >> id) || name != "propel" || id.rfind("id=", 0) || id.size() != 11) return false;
    id_ = static_cast<uint32_t>(std::stoul(id.substr(3), nullptr, 16));
    if (in >> tx) {
        if (tx.rfind("tx=", 0) || tx.size() != 11) return false;
        for (int i = 0; i < 4; ++i) tx_[i] = static_cast<uint8_t>(std::stoul(tx.substr(3 + 2 * i, 2), nullptr, 16));
        tx_[4] = 0x11;
        has_tx_ = true;
    }
    return true;
}

Receiver::Link PropelRx::link() const {
    Link l;
    l.packets_per_s = packets_per_s();
    l.hop = stage_ == Stage::Data ? hop_ : -1;
    l.id = id_;
    l.channels = channels_;
    return l;
}

}  // namespace sim
