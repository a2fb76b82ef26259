/*
 * Builds the current Mcu, wires its peripherals together and runs virtual time. advance_to() moves
 * the clock but fires nothing, so the loops here follow it with a pass over due events and pending
 * handlers. serve() makes such a pass until nothing is left, while idle() and run_until() jump
 * from one scheduled event to the next. SysTick and the watchdog are themselves scheduled events,
 * which pend an interrupt or end the run. A run ends by halt(), which throws through whatever is
 * executing.
 */
#include "sim/mcu/mcu.h"

namespace sim {
Mcu* detail::current_mcu = nullptr;

namespace {
std::unique_ptr<Mcu> g_mcu;
constexpr int kVecSysTick = 15;
constexpr int kVecHardFault = 3, kVecWatchdogTrap = 16 + 8;
// IRQ numbers of the timers (update, capture/compare).
constexpr int kTim1Up = 25, kTim1Cc = 27, kTim2 = 28, kTim3 = 29, kTim4 = 30, kTim6 = 54;
}  // namespace

void halt(int status, std::string why) { throw Halt{status, std::move(why)}; }

Mcu& detail::first_mcu() {
    if (!g_mcu) reset_mcu();
    return *g_mcu;
}

void reset_mcu() {
    detail::current_mcu = nullptr;
    // The old Mcu is destroyed before the new one is built, so references to it or its peripherals
    // must not be kept across a reset.
    g_mcu.reset();
    g_mcu = std::make_unique<Mcu>();
    detail::current_mcu = g_mcu.get();
}

// The clock is passed as a function so that a timer can see a changed frequency. Timers with a
// single interrupt pass the same number twice.
static Timer make_timer(Mcu& m, std::function<uint32_t()> hz, int up, int cc) {
    return Timer(m.sched, std::move(hz), [&m, up, cc](bool update) { m.pend_irq(update ? up : cc); });
}

Mcu::Mcu()
    : tim1(make_timer(*this, [this] { return apb2_hz; }, kTim1Up, kTim1Cc)),
      tim2(make_timer(*this, [this] { return apb1_timer_hz(); }, kTim2, kTim2)),
      tim3(make_timer(*this, [this] { return apb1_timer_hz(); }, kTim3, kTim3)),
      tim4(make_timer(*this, [this] { return apb1_timer_hz(); }, kTim4, kTim4)),
      tim6(make_timer(*this, [this] { return apb1_timer_hz(); }, kTim6, kTim6)) {
    for (int i = 0; i < 5; ++i)
        gpio[i].listen([this, i](int pin, bool level) { exti.pin_changed(i, pin, level); });
    wire_module_port();
    // PA1: the buzzer on TIM2 channel 2.
    tim2.trace_output(1, [this](bool level) { gpio[0].set_af_level(1, level); });
}

void Mcu::wire_module_port() {
    constexpr uint32_t kUsart1Dr = 0x40013804u, kTim1Arr = 0x40012C2Cu;
    constexpr int kTim1Ch2DmaChannel = 3;
    usart1.attach_dma(kUsart1Dr);
    usart1.on_pin_owner([this] { drive_pa9(); });
    tim1.set_advanced();
    // Makes TIM1's period a DMA target: a channel 2 request from the timer lets DMA channel 3 load
    // the next value.
    dma1.map_register(kTim1Arr, [this] { return tim1.arr(); }, [this](uint32_t v) { tim1.set_arr(v); });
    tim1.on_dma([this](int source) {
        if (source == 2) dma1.request(kTim1Ch2DmaChannel);
    });
    tim1.trace_output(1, [this](bool level) {
        tim1_ch2_ = level;
        drive_pa9();
    });
}

// USART1 and TIM1 channel 2 share this pin; it is high while the USART transmits, whatever the
// timer's level.
void Mcu::drive_pa9() { gpio[0].set_af_level(9, usart1.transmitting() || tim1_ch2_); }

void Mcu::no_such_port() { halt(1, "firmware fault: access to a GPIO port that does not exist"); }

Timer& Mcu::timer(uint32_t base) {
    switch (base) {
    case 0x40012C00u: return tim1;
    case 0x40000000u: return tim2;
    case 0x40000400u: return tim3;
    case 0x40000800u: return tim4;
    case 0x40001000u: return tim6;
    default: halt(1, "firmware fault: access to a timer that does not exist");
    }
}

Spi& Mcu::spi(uint32_t base) {
    if (base == 0x40013000u) return spi1;
    if (base == 0x40003800u) return spi2;
    halt(1, "firmware fault: access to an SPI bus that does not exist");
}

void Mcu::advance_to(Time t) {
    // Time never goes back here: a target already passed is ignored.
    if (t <= sched.now()) return;
    if (pacer) pacer(t);
    // Must come before set_now(), so that conversions due by `t` are finished before anything runs
    // at the new time.
    adc1.catch_up(t);
    sched.set_now(t);
}

void Mcu::serve() {
    // Starts over after each event or handler, since either can make another due. Due events go
    // ahead of the next handler.
    for (;;) {
        if (sched.fire_one_due()) continue;
        if (nvic.dispatch_one()) continue;
        break;
    }
    hang_if_asked();
}

// Thread mode never comes back from here; interrupts go on until the run ends.
void Mcu::hang_if_asked() {
    if (!hang_thread_ || nvic.current_level() != Nvic::kThreadLevel) return;
    // Cleared before the loop, because idle() calls this method again and would otherwise nest
    // without end.
    hang_thread_ = false;
    for (;;) idle();
}

void Mcu::raise_hard_fault(const std::vector<uint32_t>& stack) {
    // The stack contents go in before the vector is pended, so the handler finds them.
    fault.place(stack.data(), stack.size());
    nvic.pend(kVecHardFault);
}

void Mcu::spend_serving(Time target) {
    preempt();
    // Stops at each event on the way so that it runs at its own time: with events 30 and 60 ns
    // ahead and a target of 100, the clock stops at 30, 60 and 100.
    while (sched.due_by(target)) {
        advance_to(*sched.next_time());
        preempt();
    }
    advance_to(target);
    preempt();
}

void Mcu::idle() {
    // A processor fault's handler waits here for the reset, its record written.
    if (in_hard_fault()) halt(1, fault_ + "; a crash record was written");
    const int vec = nvic.active_vector();
    // Remembered for the watchdog, whose message depends on which fault handler was waiting when
    // it expired.
    if (vec == kVecHardFault || vec == kVecWatchdogTrap) fault_idle_vector_ = vec;
    if (nvic.dispatch_one()) {
        preempt();
        return hang_if_asked();
    }
    // An event that leads to no handler does not end the wait; time moves on to the next one until
    // a handler has run.
    for (;;) {
        const auto next = sched.next_time();
        if (!next) halt(1, "firmware fault: waiting for an interrupt that nothing will raise");
        advance_to(*next);
        bool ran = false;
        for (;;) {
            if (sched.fire_one_due()) continue;
            if (nvic.dispatch_one()) { ran = true; continue; }
            break;
        }
        if (ran) return hang_if_asked();
    }
}

void Mcu::enter_hard_fault(std::string why) {
    // Stored before the handler is entered, since idle() reports this text when the handler waits
    // there.
    fault_ = std::move(why);
    nvic.take_hard_fault();
    halt(1, fault_ + " (the hard-fault handler returned)");
}

void Mcu::run_until(Time t) {
    while (sched.now() < t) {
        const auto next = sched.next_time();
        // An event exactly at `t` is still served, because only later ones take this branch.
        if (!next || *next > t) { advance_to(t); preempt(); break; }
        advance_to(*next);
        preempt();
    }
}

// SysTick: the interrupt comes every LOAD + 1 counts of its clock.
uint32_t SysTick::hz() const { return (ctrl_ & 4u) ? mcu_.sysclk_hz : mcu_.sysclk_hz / 8; }

// Expiry `k` is worked out from the start, rounded up, so rounding errors do not add up: at 9 MHz
// with LOAD 1 the first two fall at 223 and 445 ns, not 446. The product needs 128 bits; with the
// largest LOAD, 64 would overflow after about 1,100 periods.
Time SysTick::period_time(uint64_t k) const {
    const unsigned __int128 num = static_cast<unsigned __int128>(k) * (uint64_t{load_} + 1) * 1000000000ull;
    return start_ + static_cast<Time>((num + hz() - 1) / hz());
}

void SysTick::restart() {
    mcu_.sched.cancel(ev_);
    start_ = mcu_.now();
    count_ = 0;
    schedule();
}

void SysTick::schedule() {
    if (!(ctrl_ & 1u) || load_ == 0) return;
    ev_ = mcu_.sched.at(period_time(count_ + 1), [this] {
        // The event has fired, so its handle is dropped before schedule() sets the next one.
        ev_ = Scheduler::Handle{};
        ++count_;
        ctrl_ |= 1u << 16;  // COUNTFLAG
        if (ctrl_ & 2u) mcu_.nvic.pend(kVecSysTick);
        schedule();
    });
}

void SysTick::set_ctrl(uint32_t v) {
    const bool was = ctrl_ & 1u;
    // Keeps the three control bits, which also clears COUNTFLAG. Only switching from off to on
    // restarts the count.
    ctrl_ = v & 7u;
    if (!(ctrl_ & 1u)) mcu_.sched.cancel(ev_);
    else if (!was) restart();
}

void SysTick::set_load(uint32_t v) {
    load_ = v & 0xffffffu;
    if (ctrl_ & 1u) restart();
}

uint32_t SysTick::value() const {
    if (!(ctrl_ & 1u) || load_ == 0) return 0;
    const unsigned __int128 elapsed = mcu_.now() - start_;
    const uint64_t counts = static_cast<uint64_t>(elapsed * hz() / 1000000000ull);
    // Counts down and wraps: with LOAD 3, successive counts read 3, 2, 1, 0, 3.
    return load_ - static_cast<uint32_t>(counts % (uint64_t{load_} + 1));
}

void Iwdg::start() {
    running_ = true;
    reload();
}

// Feeding replaces the deadline with one a full period from now; before start() it does nothing.
void Iwdg::reload() {
    if (!running_) return;
    mcu_.sched.cancel(ev_);
    ev_ = mcu_.sched.at(mcu_.now() + ms(period_ms_), [this] {
        switch (mcu_.fault_idle_vector()) {
        case kVecHardFault:
            halt(1, "firmware fault: hard fault; a crash record was written before the independent watchdog reset");
        case kVecWatchdogTrap:
            halt(1, "firmware fault: main loop stuck (software watchdog); a crash record was written before the "
                    "independent watchdog reset");
        default: halt(1, "firmware fault: independent watchdog reset (not fed in time)");
        }
    });
}

}  // namespace sim

namespace sim {

// The entry hook is added once and looks through the list at each handler entry, so later calls
// just edit the list. A new cost replaces the vector's old one, and 0 removes it.
void Mcu::charge_handler(int vec, Time ns) {
    if (!charging_) {
        charging_ = true;
        nvic.on_enter([this](int v) {
            for (const auto& [cvec, cost] : handler_costs_)
                if (cvec == v) spend(cost);
        });
    }
    std::erase_if(handler_costs_, [vec](const auto& c) { return c.first == vec; });
    if (ns) handler_costs_.emplace_back(vec, ns);
}

}  // namespace sim
