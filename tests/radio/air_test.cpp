// The air between the radios: tuning, whole-packet listening, collisions and
// the seeded loss.
#include "sim/peers/air.h"

#include <gtest/gtest.h>

#include "sim/mcu/scheduler.h"

namespace {

// A receiver that is listening at every moment, on a fixed tuning held since `since`. It counts
// the packets the air delivers and ignores their content.
struct Ear : sim::AirRadio {
    sim::Tuning tuning;
    sim::Time since = 0;
    int heard = 0;
    bool listening(sim::Tuning& t, sim::Time& s) const override {
        t = tuning;
        s = since;
        return true;
    }
    void hear(const sim::AirPacket&) override { ++heard; }
};

// A packet that holds the air for 600 us. The length is set outright and not worked out from the
// two bytes and the bit rate.
sim::AirPacket packet(uint64_t freq, sim::Time start) {
    sim::AirPacket p;
    p.tuning.freq_hz = freq;
    p.tuning.rate_bps = 250000;
    p.start = start;
    p.end = start + sim::us(600);
    p.bytes = {1, 2};
    return p;
}

// Fires the events due up to and including `until`, moving the clock to each one first. The next
// time is read afresh on each pass, so events added by other events run too. The clock ends at
// `until` even if nothing was due.
void run(sim::Scheduler& s, sim::Time until) {
    while (s.next_time() && *s.next_time() <= until) {
        s.set_now(*s.next_time());
        s.fire_one_due();
    }
    s.set_now(until);
}

TEST(Air, PacketReachesOnlyARadioTunedToItForItsWholeLength) {
    struct Row {
        const char* name;
        uint64_t ear_freq;
        sim::Time ear_since;
        // The last row tunes in 10 ns after the packet starts, and missing that much already loses
        // the whole packet.
        int heard;
    } rows[] = {{"tuned", 2400000000, 0, 1}, {"other channel", 2401000000, 0, 0}, {"tuned too late", 2400000000, 10, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sim::Scheduler s;
        sim::Air air(s);
        Ear ear;
        ear.tuning.freq_hz = r.ear_freq;
        ear.tuning.rate_bps = 250000;
        ear.since = r.ear_since;
        air.join(ear);
        air.transmit(packet(2400000000, 0), nullptr);
        run(s, sim::ms(1));
        EXPECT_EQ(ear.heard, r.heard);
    }
}

TEST(Air, OverlappingPacketsOnOneFrequencyCollide) {
    sim::Scheduler s;
    sim::Air air(s);
    Ear ear;
    ear.tuning = packet(2400000000, 0).tuning;
    air.join(ear);
    air.transmit(packet(2400000000, 0), nullptr);
    // The clock can jump here because the first packet ends only at 600 us. The second starts
    // halfway through it, and both are lost.
    s.set_now(sim::us(300));
    air.transmit(packet(2400000000, sim::us(300)), nullptr);
    air.transmit(packet(2402000000, sim::us(300)), nullptr);  // elsewhere: no harm
    run(s, sim::ms(2));
    EXPECT_EQ(ear.heard, 0);
    s.set_now(sim::ms(3));
    air.transmit(packet(2400000000, sim::ms(3)), nullptr);
    run(s, sim::ms(4));
    EXPECT_EQ(ear.heard, 1) << "alone again";
}

TEST(Air, LossDropsItsShareTheSameWayEveryRun) {
    int heard[2] = {};
    for (int& h : heard) {
        sim::Scheduler s;
        sim::Air air(s);
        Ear ear;
        ear.tuning = packet(2400000000, 0).tuning;
        air.join(ear);
        air.set_loss(30);
        // Packets of 600 us start 1 ms apart and can't collide, so whatever goes missing is due to
        // the loss setting alone.
        for (int i = 0; i < 1000; ++i) {
            s.set_now(sim::ms(i));
            air.transmit(packet(2400000000, sim::ms(i)), nullptr);
            run(s, sim::ms(i) + sim::us(700));
        }
        h = ear.heard;
    }
    // Each pass builds a new Air, so equal counts mean that the loss starts from the same seed.
    EXPECT_EQ(heard[0], heard[1]);
    // 30 % of 1000 packets are dropped, leaving about 700.
    EXPECT_NEAR(heard[0], 700, 50);
}

}  // namespace
