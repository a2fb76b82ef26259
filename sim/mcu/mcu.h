// The simulated STM32F103: virtual clock, interrupt controller and on-chip
// peripherals. Host backend calls land here; each call is a preemption point
// that charges its cost, fires due events and runs pending interrupts.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/mcu/adc.h"
#include "sim/mcu/dma.h"
#include "sim/mcu/exti.h"
#include "sim/mcu/gpio.h"
#include "sim/mcu/itm.h"
#include "sim/mcu/nvic.h"
#include "sim/mcu/scheduler.h"
#include "sim/mcu/spi.h"
#include "sim/mcu/timer.h"
#include "sim/mcu/usart.h"
#include "sim/mcu/usb.h"

namespace sim {

// Thrown to end a run: power released (status 0) or a firmware fault (1).
struct Halt {
    int status;
    std::string why;
};
[[noreturn]] void halt(int status, std::string why);

class SysTick {
  public:
    explicit SysTick(class Mcu& m) : mcu_(m) {}
    void set_ctrl(uint32_t v);
    uint32_t ctrl() const { return ctrl_; }
    uint32_t load() const { return load_; }
    void set_load(uint32_t v);
    uint32_t value() const;
    void restart();

  private:
    uint32_t hz() const;
    Time period_time(uint64_t k) const;
    void schedule();
    Mcu& mcu_;
    uint32_t ctrl_ = 0, load_ = 0;
    Time start_ = 0;
    uint64_t count_ = 0;
    Scheduler::Handle ev_;
};

class Iwdg {
  public:
    explicit Iwdg(Mcu& m) : mcu_(m) {}
    void set_period_ms(uint32_t ms) { period_ms_ = ms; }
    void start();
    void reload();
    bool running() const { return running_; }

  private:
    Mcu& mcu_;
    uint32_t period_ms_ = 0;
    bool running_ = false;
    Scheduler::Handle ev_;
};

// What a fault handler finds on the host: the fault status registers and a
// main stack whose lowest words are the exception frame (R0..R3, R12, LR, PC,
// xPSR). A fault action fills them; by default the frame is zeros.
struct FaultState {
    static constexpr size_t kWords = 64;
    uint32_t status[6] = {};  // BFAR, CFSR, HFSR, DFSR, AFSR, SHCSR
    uint32_t stack[kWords] = {};
    size_t frame_at = kWords - 8;
    uint32_t* frame() { return stack + frame_at; }
    // The frame and the stack above it (lowest word first), ending at the top.
    void place(const uint32_t* words, size_t n) {
        if (n > kWords) n = kWords;
        frame_at = kWords - n;
        for (size_t i = 0; i < n; ++i) stack[frame_at + i] = words[i];
    }
    uint32_t* top() { return stack + kWords; }
};

class Mcu {
  public:
    Mcu();
    Mcu(const Mcu&) = delete;

    Scheduler sched;
    Nvic nvic;
    GpioPort gpio[5];
    Timer tim1, tim2, tim3, tim4, tim6;
    SysTick systick{*this};
    Dma dma1{*this};
    Adc adc1{*this};
    Spi spi1{*this, [this] { return apb2_hz; }};
    Spi spi2{*this, [this] { return apb1_hz; }};
    Iwdg iwdg{*this};
    Usart usart1{*this, 37, 4};
    UsbController usb{*this};
    TracePort itm;
    uint32_t uid[3] = {0x0033002a, 0x3436510b, 0x38373632};

    // Clock tree (8 MHz HSI after reset).
    uint32_t sysclk_hz = 8000000, apb1_hz = 8000000, apb2_hz = 8000000;
    uint32_t apb1_timer_hz() const { return apb1_hz == sysclk_hz ? apb1_hz : 2 * apb1_hz; }
    uint8_t sysclk_source = 0;
    uint32_t adc_prescaler = 2;  // PCLK2 divider (ADCPRE)
    uint32_t clock_enables[3] = {0x14, 0, 0};  // AHBENR, APB2ENR, APB1ENR
    uint32_t vtor = 0;
    bool sleeponexit = false;
    FaultState fault;
    Exti exti{[this](int irqn) { pend_irq(irqn); }};

    Time now() const { return sched.now(); }
    // Fires due events and runs pending interrupts that may preempt. Every
    // register access comes here, and usually there is nothing to do.
    void preempt() {
        if (sched.due_by(sched.now()) || nvic.any_ready()) serve();
    }
    // Charges `ns` of busy time, serving everything that falls due meanwhile.
    // Every register access spends a little; mostly nothing falls due.
    void spend(Time ns) {
        const Time target = sched.now() + ns;
        if (pacer || nvic.any_ready() || sched.due_by(target)) return spend_serving(target);
        adc1.catch_up(target);
        sched.set_now(target);
        preempt();  // a conversion's DMA may have raised an interrupt
    }
    // Wait for interrupt: jumps to the next event until an interrupt has run.
    // In the hard-fault handler nothing can run any more, and the run ends.
    void idle();
    // A hard fault with this frame and stack above it (lowest word first).
    void raise_hard_fault(const std::vector<uint32_t>& stack);
    // Thread mode stops at its next preemption point; interrupts go on.
    void hang_thread() { hang_thread_ = true; }
    // The fault vector (hard fault 3, watchdog trap 24) whose handler went
    // idle, its record written; 0 when none did.
    int fault_idle_vector() const { return fault_idle_vector_; }
    // Runs the firmware's hard-fault handler; once it waits for the reset the
    // run ends with `why`.
    [[noreturn]] void enter_hard_fault(std::string why);
    bool in_hard_fault() const { return nvic.current_level() < 0; }
    // An emulated core enters the hard fault itself; this names its cause.
    void record_fault(std::string why) { fault_ = std::move(why); }
    const std::string& fault_reason() const { return fault_; }
    // Runs the machine (as thread mode doing nothing but waiting) until `t`.
    void run_until(Time t);
    // A test's knob: each entry of vector `vec`'s handler first takes `ns` of
    // virtual time (0 takes the charge away), so a late handler can be tried.
    void charge_handler(int vec, Time ns);
    // Paces virtual time against the wall clock in interactive runs.
    std::function<void(Time)> pacer;

    GpioPort& port(uint32_t base) {
        const uint32_t i = (base - 0x40010800u) / 0x400u;
        if (i >= 5) no_such_port();
        return gpio[i];
    }
    Timer& timer(uint32_t base);
    Spi& spi(uint32_t base);
    void pend_irq(int irqn) { nvic.pend(vector_of_irq(irqn)); }

  private:
    [[noreturn]] static void no_such_port();
    void serve();
    void hang_if_asked();
    void spend_serving(Time target);
    void advance_to(Time t);
    // PA9 carries USART1 TX while the transmitter is on, else TIM1 channel 2.
    void wire_module_port();
    // Pin edges raise the EXTI lines set up for them.
    void drive_pa9();
    bool tim1_ch2_ = false;
    std::vector<std::pair<int, Time>> handler_costs_;
    bool charging_ = false;  // the charge listener is in place
    bool hang_thread_ = false;
    int fault_idle_vector_ = 0;
    std::string fault_;
};

namespace detail {
extern Mcu* current_mcu;
Mcu& first_mcu();
}  // namespace detail
// The part (made on first use); every register access asks for it.
inline Mcu& mcu() { return detail::current_mcu ? *detail::current_mcu : detail::first_mcu(); }
// A fresh part: all peripherals in their reset state, time 0.
void reset_mcu();

}  // namespace sim
