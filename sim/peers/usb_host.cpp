/*
 * Plays the computer's side of the bus as scheduler events. control, bulk_out and bulk_in cut a
 * transfer into packets and pass each to transact(), which fills the single pending_ slot;
 * attempt() offers it to the controller and finish() delivers the reply once its bus time has
 * passed. With one slot, a new transaction may start only after the last one has replied, which
 * the op queue ensures for queued work. Cable and pull-up together make the device appear, and
 * generation_ cancels connection work that has gone stale.
 */
#include "sim/peers/usb_host.h"

#include <algorithm>

namespace sim {
namespace {

enum Kind { kSetup, kOut, kIn };

// Token, data with its sync, PID and CRC, handshake and the gaps between
// them: a 64-byte packet takes 53 us, so bulk data tops out at 1.2 MB/s.
constexpr Time packet_time(size_t payload) { return (payload + 16) * 8 * 1000 / 12; }
constexpr Time kNoAnswerRetry = ms(1);
constexpr Time kNoAnswerLimit = ms(1000);
constexpr Time kConnectDebounce = ms(100);
constexpr Time kResetRecovery = ms(10);

// Fields go out low byte first, so a value of 0x0302 is sent as 02 03. The result has to be eight
// bytes, since attempt() copies that many.
Bytes setup_bytes(const SetupPacket& s) {
    return {s.type, s.request, static_cast<uint8_t>(s.value), static_cast<uint8_t>(s.value >> 8),
            static_cast<uint8_t>(s.index), static_cast<uint8_t>(s.index >> 8),
            static_cast<uint8_t>(s.length), static_cast<uint8_t>(s.length >> 8)};
}

}  // namespace

// The one transaction in progress. While waiting is set, after a NAK, no retry is scheduled and
// only on_ready or the NAK limit moves it on.
struct UsbHost::Pending {
    int kind, ep;
    Bytes data;
    std::function<void(UsbReply, Bytes)> k;
    Time no_answer_until;
    bool waiting = false;
};

UsbHost::UsbHost(Scheduler& s, UsbController& c) : sched_(s), usb_(c) {
    usb_.on_ready = [this] {
        if (!pending_ || !pending_->waiting) return;
        // Cleared before scheduling, so a second on_ready does not queue another attempt. The
        // attempt is an event of its own, which lets the controller's call return first. The NAK
        // limit keeps running.
        pending_->waiting = false;
        sched_.cancel(retry_);
        retry_ = sched_.at(std::max(sched_.now(), bus_free_), [this] { attempt(); });
    };
}

// The controller keeps its on_ready after this host is gone; nothing calls
// it before the next power-on replaces both.
UsbHost::~UsbHost() = default;

void UsbHost::plug(bool in) {
    if (in == plugged_) return;
    plugged_ = in;
    if (in && pulled_up_) device_appeared();
    if (!in) gone();
}

void UsbHost::pull_up(bool on) {
    if (on == pulled_up_) return;
    pulled_up_ = on;
    if (on && plugged_) device_appeared();
    if (!on) gone();
}

// Runs when either the cable or the pull-up goes, even if the other was already off, so on_gone
// can come without a device having appeared. Queued ops stay in the queue for the next
// enumeration.
void UsbHost::gone() {
    enumerated_ = false;
    ++generation_;
    if (on_gone) on_gone();
}

void UsbHost::device_appeared() {
    // The number tells this connection from later ones. Plugged at 0 ms, pulled at 40 and plugged
    // again at 60, the event at 100 ms finds a newer generation and returns; the one at 160 ms
    // goes on.
    const uint64_t gen = ++generation_;
    note("connect");
    sched_.at(sched_.now() + kConnectDebounce, [this, gen] {
        if (gen != generation_) return;
        // With a driver of its own, enumerated_ stays false, so queued ops do not run.
        if (on_device) return on_device();
        enumerate([this, gen] {
            if (gen != generation_ || !enum_.ok) return;
            enumerated_ = true;
            run_next();
        });
    });
}

void UsbHost::queue(Op op) {
    ops_.push_back(std::move(op));
    if (!running_ && enumerated_) run_next();
}

void UsbHost::run_next() {
    if (running_ || ops_.empty() || !enumerated_) return;
    // Stays set until the op calls next; an op that never does so holds up everything behind it.
    running_ = true;
    Op op = std::move(ops_.front());
    ops_.pop_front();
    op([this] {
        running_ = false;
        // The next operation starts from an event of its own, not from
        // inside the callback that finished this one.
        sched_.at(sched_.now(), [this] { run_next(); });
    });
}

// Sets the no-answer deadline once, so retries do not extend it. The first attempt waits for the
// bus to be free, and is an event even when the bus is idle.
void UsbHost::transact(int kind, int ep, Bytes data, std::function<void(UsbReply, Bytes)> k) {
    pending_ = std::make_unique<Pending>(Pending{kind, ep, std::move(data), std::move(k),
                                                 sched_.now() + kNoAnswerLimit});
    sched_.cancel(retry_);
    retry_ = sched_.at(std::max(sched_.now(), bus_free_), [this] { attempt(); });
}

void UsbHost::attempt() {
    retry_ = {};
    if (!pending_) return;
    Pending& p = *pending_;
    const bool present = plugged_ && pulled_up_;
    // An absent device keeps this value, skips the retry branch below and fails at once.
    UsbReply r = UsbReply::NoAnswer;
    Bytes in;
    if (present) {
        if (p.kind == kSetup) {
            uint8_t pkt[8];
            std::copy_n(p.data.begin(), 8, pkt);
            r = usb_.setup(address_, pkt);
        } else if (p.kind == kOut) {
            r = usb_.out(address_, p.ep, p.data.data(), p.data.size());
        } else {
            r = usb_.in(address_, p.ep, in);
        }
    }
    if (r == UsbReply::Nak) {
        p.waiting = true;
        // Armed at the first NAK only. Later NAKs of the same transaction share that deadline, so
        // nak_limit bounds the total wait and not each pause.
        if (!timeout_.armed())
            timeout_ = sched_.at(sched_.now() + nak_limit, [this] {
                timeout_ = {};
                if (pending_ && pending_->waiting) finish(UsbReply::NoAnswer, {});
            });
        return;
    }
    if (r == UsbReply::NoAnswer && present && sched_.now() < p.no_answer_until) {
        retry_ = sched_.at(sched_.now() + kNoAnswerRetry, [this] { attempt(); });
        return;
    }
    // Sizes are read before finish() destroys the Pending that p refers to. A setup packet of 8
    // bytes takes (8 + 16) * 8 * 1000 / 12 = 16000 ns.
    bus_free_ = sched_.now() + packet_time(p.kind == kIn ? in.size() : p.data.size());
    finish(r, std::move(in));
}

void UsbHost::finish(UsbReply r, Bytes in) {
    sched_.cancel(timeout_);
    sched_.cancel(retry_);
    // The callback is moved out and the slot emptied before it runs, because it often starts the
    // next transaction, which needs the slot.
    auto k = std::move(pending_->k);
    pending_.reset();
    sched_.at(std::max(sched_.now(), bus_free_), [k = std::move(k), r, in = std::move(in)]() mutable {
        k(r, std::move(in));
    });
}

// Runs the setup, data and status stages in turn. The stage functions hold the state that holds
// them, which keeps it alive between events, so every ending must clear all three or the state
// leaks.
void UsbHost::control(SetupPacket s, Bytes out, Done done) {
    struct State {
        SetupPacket s;
        Bytes out, in;
        size_t sent = 0;
        Done done;
        std::function<void()> in_stage, out_stage, status;
    };
    auto st = std::make_shared<State>(State{s, std::move(out), {}, 0, std::move(done), {}, {}, {}});
    const bool to_host = s.type & 0x80;
    // The status stage goes the other way: a zero-length packet.
    st->status = [this, st, to_host] {
        transact(to_host ? kOut : kIn, 0, {}, [st](UsbReply r, Bytes) {
            auto done = std::move(st->done);
            Bytes data = std::move(st->in);
            st->in_stage = st->out_stage = st->status = nullptr;  // breaks the cycle
            done({r, std::move(data)});
        });
    };
    st->in_stage = [this, st] {
        transact(kIn, 0, {}, [this, st](UsbReply r, Bytes pkt) {
            if (r != UsbReply::Ack) {
                st->in_stage = st->out_stage = st->status = nullptr;
                return st->done({r, std::move(st->in)});
            }
            st->in.insert(st->in.end(), pkt.begin(), pkt.end());
            // A packet shorter than 64 bytes ends the data early: an 18-byte descriptor is
            // complete after one packet even if 64 bytes were asked for.
            if (pkt.size() < max_packet(0) || st->in.size() >= st->s.length) return st->status();
            st->in_stage();
        });
    };
    st->out_stage = [this, st] {
        const size_t n = std::min<size_t>(max_packet(0), st->out.size() - st->sent);
        Bytes chunk(st->out.begin() + static_cast<long>(st->sent), st->out.begin() + static_cast<long>(st->sent + n));
        transact(kOut, 0, std::move(chunk), [st, n](UsbReply r, Bytes) {
            if (r != UsbReply::Ack) {
                st->in_stage = st->out_stage = st->status = nullptr;
                return st->done({r, {}});
            }
            st->sent += n;
            if (st->sent < st->out.size()) return st->out_stage();
            st->status();
        });
    };
    transact(kSetup, 0, setup_bytes(s), [st, to_host](UsbReply r, Bytes) {
        if (r != UsbReply::Ack) {
            st->in_stage = st->out_stage = st->status = nullptr;
            return st->done({r, {}});
        }
        // Requests without data, such as SET_ADDRESS, go straight to the status stage.
        if (to_host && st->s.length) return st->in_stage();
        if (!to_host && !st->out.empty()) return st->out_stage();
        st->status();
    });
}

// Sends 150 bytes as packets of 64, 64 and 22. An exact multiple of 64 gets no empty packet at the
// end, and empty data reports success at once without using the bus.
void UsbHost::bulk_out(int ep, Bytes data, Done done) {
    struct State {
        int ep;
        Bytes data;
        size_t sent = 0;
        Done done;
    };
    auto st = std::make_shared<State>(State{ep, std::move(data), 0, std::move(done)});
    // The step holds itself only through the transaction in flight.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, st, weak = std::weak_ptr(step)] {
        if (st->sent >= st->data.size()) return st->done({UsbReply::Ack, std::move(st->data)});
        const size_t n = std::min<size_t>(max_packet(st->ep), st->data.size() - st->sent);
        Bytes chunk(st->data.begin() + static_cast<long>(st->sent), st->data.begin() + static_cast<long>(st->sent + n));
        // The lock succeeds because whoever is running the step holds it. The callback then
        // carries the only lasting reference, so the step is freed when no further packet follows.
        transact(kOut, st->ep, std::move(chunk), [st, step = weak.lock(), n](UsbReply r, Bytes) {
            if (r != UsbReply::Ack) {
                // Only accepted bytes are reported: a failure on the second packet returns the
                // first 64.
                st->data.resize(st->sent);
                return st->done({r, std::move(st->data)});
            }
            st->sent += n;
            (*step)();
        });
    };
    (*step)();
}

// Reads until a short packet, the wanted length or a failure, and returns what has arrived in each
// case. Packets are appended whole, so the result can be longer than length.
void UsbHost::bulk_in(int ep, size_t length, Done done) {
    struct State {
        int ep;
        size_t length;
        Bytes got;
        Done done;
    };
    auto st = std::make_shared<State>(State{ep, length, {}, std::move(done)});
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, st, weak = std::weak_ptr(step)] {
        transact(kIn, st->ep, {}, [this, st, step = weak.lock()](UsbReply r, Bytes pkt) {
            if (r == UsbReply::Ack) st->got.insert(st->got.end(), pkt.begin(), pkt.end());
            if (r != UsbReply::Ack || pkt.size() < max_packet(st->ep) || st->got.size() >= st->length)
                return st->done({r, std::move(st->got)});
            (*step)();
        });
    };
    (*step)();
}

void UsbHost::bus_reset(std::function<void()> done) {
    note("bus reset");
    usb_.bus_reset();
    // A reset device answers at address 0 again, so the host must follow before its next transfer.
    address_ = 0;
    sched_.at(sched_.now() + kResetRecovery, std::move(done));
}

}  // namespace sim
